#pragma once

#include "audio_editor/sound_piece.h"

// Builders of the usual edit steps. Times are milliseconds on the current sound, with
// `from` <= `to`. Pieces that come out empty stay in the list; soundGraph drops them.
namespace SoundSteps {

inline const QString kMonoFilter = QStringLiteral("pan=mono|c0=0.5*c0+0.5*c1");

// Keeps only the stretch (trim, and the part before a split).
SoundStep keep(qint64 from, qint64 to);
// Takes the stretch out: the editor's "delete" step (a reserved word in C++).
SoundStep remove(qint64 from, qint64 to);
// Replaces the stretch by silence of the same length.
SoundStep silence(qint64 from, qint64 to);
SoundStep insertSilence(qint64 at, qint64 ms);
// Replaces the stretch by the second input; with from == to it goes in at that point.
SoundStep paste(qint64 from, qint64 to);
// Runs the filter over the stretch only.
SoundStep effect(qint64 from, qint64 to, QString filter);
// Mixes all channels down to one; run it with the layout "mono".
SoundStep makeMono();

}  // namespace SoundSteps
