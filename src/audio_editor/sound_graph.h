#pragma once

#include "audio_editor/sound_piece.h"

// Turns one edit step into a single FFmpeg filter graph: input 0 is the current sound,
// input 1 (for a paste) the second sound, and the joined result leaves on the pad [out] as
// 16-bit 44,100 Hz sound in `layout` ("mono" or "stereo"). `lengthMs` is the current
// sound's length. Empty pieces are dropped; a step with nothing left becomes 100 ms of
// silence, so a result is never empty.
QString soundGraph(const SoundStep& pieces, const QString& layout, qint64 lengthMs);
// The pieces of a step that make sound, as the graph keeps them: the same rules, so that
// whatever follows a step's times sees the pieces FFmpeg ran.
SoundStep soundingPieces(const SoundStep& pieces, qint64 lengthMs);
