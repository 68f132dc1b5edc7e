#pragma once

#include "audio_editor/sound_range.h"

#include <QString>

#include <optional>

// The sound editor's words, apart from its widgets.
namespace EditPageWords {

// Minutes, ":", two-digit seconds, ".", tenths cut: 83,456 → "1:23.4".
QString time(double ms);
// Two decimals without trailing zeros, then "×": 1 → "1×", 0.75 → "0.75×".
QString speedLabel(double speed);
// "As recorded", "+1 semitone", "−3 semitones" (with U+2212).
QString pitchLabel(double semitones);
// "100%".
QString volumeLabel(double volume);
// The output card's summary: "100% · 1× · As recorded".
QString outputSummary(double volume, double speed, double semitones);
// "0:12.3 of 1:05.0".
QString position(qint64 playMs, qint64 lengthMs);
// The hint under the position: how to select, or what is selected.
QString selectionLine(const std::optional<SoundRange>& selection);
// "Saved length: 0:40.0."
QString savedLength(qint64 lengthMs, double speed);
// An action on an edit step, with the step's label when it has one: "Undo Cut", else "Undo".
QString stepAction(const QString& action, const QString& label);
// The pitch switch's subtitle.
QString keepPitchSubtitle(bool keepPitch);

}  // namespace EditPageWords
