#pragma once

#include "platform/audio/record_config.h"

#include <QString>

#include <memory>

// Writes 16-bit interleaved PCM (at the configuration's rate and channel count) into a
// file. Used on the recorder's worker thread only. Every method throws AudioError when the
// file cannot be written; whatever reached the file before stays playable.
class AudioFileWriter {
public:
  virtual ~AudioFileWriter() = default;
  virtual void write(const qint16* samples, int frames) = 0;
  // Writes what is still buffered and closes the file. Safe to call once only.
  virtual void finish() = 0;
  // Frames received so far.
  virtual qint64 framesWritten() const = 0;
};

// Opens (creates or truncates) the file at path for the configuration's encoder.
std::unique_ptr<AudioFileWriter> openAudioFileWriter(const QString& path, const RecordConfig& config);
