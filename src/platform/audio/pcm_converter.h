#pragma once

#include <QAudioFormat>
#include <QByteArray>

#include <memory>
#include <vector>

// Turns what the capture device delivers into 16-bit interleaved PCM at the rate and channel
// count the file wants. When the device gives exactly that, samples are copied as they are.
class PcmConverter {
public:
  PcmConverter(const QAudioFormat& input, int outputRate, int outputChannels);
  ~PcmConverter();

  // Appends the converted frames of bytes (whole input frames) to out; returns the frames added.
  int convert(const QByteArray& bytes, std::vector<qint16>& out);

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};
