#include "platform/audio/audio_file_writer.h"

#include "platform/audio/aac_file_writer.h"
#include "platform/audio/wav_file_writer.h"

std::unique_ptr<AudioFileWriter> openAudioFileWriter(const QString& path, const RecordConfig& config) {
  if (config.encoder == AudioEncoder::pcm16bits)
    return std::make_unique<WavFileWriter>(path, config.sampleRate, config.numChannels);
  return std::make_unique<AacFileWriter>(path, config.sampleRate, config.numChannels, config.bitRate);
}
