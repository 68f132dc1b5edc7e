#pragma once

#include <QString>

#include <memory>

struct AVFrame;
struct AVChannelLayout;

// Decodes the first audio stream of any file FFmpeg reads, from the start or from a seek
// point, frame by frame. Used on the engine's thread; never shared between threads.
class AudioDecoder {
public:
  // Throws AudioError when the file cannot be opened or holds no sound it can decode.
  explicit AudioDecoder(const QString& path);
  ~AudioDecoder();

  int sampleRate() const;
  int sampleFormat() const;  // an AVSampleFormat
  const AVChannelLayout& channelLayout() const;
  double durationSeconds() const;  // 0 when the file does not say

  // The next frame (owned by the decoder, valid until the next call), or nullptr at the end.
  // Packets that fail to decode are skipped, as players do. Throws AudioError on read errors.
  AVFrame* next();
  // The next frame starts at seconds (clamped to 0 … duration), to the sample.
  void seek(double seconds);

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};
