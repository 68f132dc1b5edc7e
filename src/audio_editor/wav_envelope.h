#pragma once

#include "audio_editor/sound_wav.h"

class QIODevice;

// The WAV chunk walk and the one-pass peak envelope over an open, seekable device. It keeps
// at most one slice of kSliceFrames frames in memory, so an hour of sound costs no more than
// a second of it.
class WavEnvelope {
public:
  static constexpr qint64 kSliceFrames = 65536;

  // Fails with StateError ("Not a WAV file.", "The WAV file has no sound in it.",
  // "Not 16-bit sound.") or SoundFileError.
  static SoundWav read(QIODevice& device);
};
