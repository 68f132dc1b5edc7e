#pragma once

#include "audio_editor/sound_wav.h"

#include <atomic>

// Reads the envelope of a WAV file while another process writes it, so that it is ready as
// soon as the writing ends: it follows the file as it grows (the header's sizes are written
// last) and, once `written` is set, reads what is left and checks the finished header; a
// file that turns out otherwise than it was followed is read again whole. Blocks: run it on
// a thread of its own for as long as the writing lasts. Fails as SoundWav::readNow does.
namespace WavFollower {

SoundWav follow(const QString& path, const std::atomic_bool& written);

}  // namespace WavFollower
