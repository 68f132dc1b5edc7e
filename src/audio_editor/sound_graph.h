#pragma once

#include "audio_editor/sound_piece.h"

// Turns one edit step into a single FFmpeg filter graph: input 0 is the current sound,
// input 1 (for a paste) the second sound, and the joined result leaves on the pad [out] as
// 16-bit 44,100 Hz sound in `layout` ("mono" or "stereo"). `lengthMs` is the current
// sound's length. Empty pieces are dropped; a step with nothing left becomes 100 ms of
// silence, so a result is never empty.
QString soundGraph(const SoundStep& pieces, const QString& layout, qint64 lengthMs);

// The pieces the graph is made of: the step's without the empty ones, or 100 ms of silence.
SoundStep soundingPieces(const SoundStep& pieces, qint64 lengthMs);
