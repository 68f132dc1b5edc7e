#pragma once

#include "platform/audio/record_config.h"

#include <QString>

#include <memory>

class QFile;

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

// Writes the whole of data to file, going on after a short write: a short write alone leaves
// no reason behind, the write after it leaves the system's own in file.errorString().
bool writeWhole(QFile& file, const char* data, qint64 size);
// AudioError "<what> "<file>": <the system's reason>", or DiskFullError when the disk has no
// room left for the file.
[[noreturn]] void throwFileError(const QString& what, const QFile& file);
