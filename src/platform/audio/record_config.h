#pragma once

#include <QString>

// How the microphone recorder encodes what it captures.
enum class AudioEncoder {
  aacLc,      // AAC-LC in a fragmented MP4 (".m4a")
  pcm16bits,  // 16-bit PCM in a WAV file
};

struct RecordConfig {
  AudioEncoder encoder = AudioEncoder::aacLc;
  int bitRate = 128000;  // bits per second; ignored by PCM
  int sampleRate = 44100;
  int numChannels = 1;
  // Desktop capture applies none of these; they stay off and are kept so callers can say so.
  bool autoGain = false;
  bool echoCancel = false;
  bool noiseSuppress = false;

  static RecordConfig aacLc() { return {}; }
  static RecordConfig wav16k() {
    RecordConfig config;
    config.encoder = AudioEncoder::pcm16bits;
    config.sampleRate = 16000;
    return config;
  }
};
