/*
 * Picks the file writer for the configured encoder and provides two helpers the writers share: a
 * loop that keeps writing until every byte is out, and a thrower that turns a QFile failure into
 * AudioError or DiskFullError.
 */
#include "platform/audio/audio_file_writer.h"

#include "platform/audio/aac_file_writer.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/wav_file_writer.h"

#include <QFile>

std::unique_ptr<AudioFileWriter> openAudioFileWriter(const QString& path, const RecordConfig& config) {
  // Only pcm16bits gets a WAV writer; every other encoder value falls through to the AAC writer.
  if (config.encoder == AudioEncoder::pcm16bits)
    return std::make_unique<WavFileWriter>(path, config.sampleRate, config.numChannels);
  return std::make_unique<AacFileWriter>(path, config.sampleRate, config.numChannels, config.bitRate);
}

bool writeWhole(QFile& file, const char* data, qint64 size) {
  while (size > 0) {
    const qint64 written = file.write(data, size);
    if (written <= 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

void throwFileError(const QString& what, const QFile& file) {
  const QString message = what + QStringLiteral(" \"") + file.fileName() + QStringLiteral("\": ") + file.errorString();
  // Qt tells a full disk (ENOSPC) apart as a resource error.
  if (file.error() == QFileDevice::ResourceError) throw DiskFullError(message);
  throw AudioError(message);
}
