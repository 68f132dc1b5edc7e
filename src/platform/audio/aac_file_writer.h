#pragma once

#include "platform/audio/audio_file_writer.h"

#include <memory>

// AAC-LC in a fragmented MP4 (".m4a"). An empty "moov" goes first and a fragment follows
// every 0.8 seconds, each handed to the operating system as it is written and synced to disk
// once a second, so a recording cut short by a killed program or a dead computer plays up to
// its last complete fragment; a sync that fails is a failed write. A finished file is an
// ordinary ".m4a" that FFmpeg and players open.
class AacFileWriter final : public AudioFileWriter {
public:
  // Throws AudioError; a file it could not start writing is not left behind.
  AacFileWriter(const QString& path, int sampleRate, int channels, int bitRate);
  ~AacFileWriter() override;

  // Whether the AAC encoder takes this sample rate.
  static bool acceptsSampleRate(int sampleRate);

  void write(const qint16* samples, int frames) override;
  void finish() override;
  qint64 framesWritten() const override;

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};
