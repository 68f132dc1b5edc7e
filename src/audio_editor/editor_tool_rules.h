#pragma once

#include "audio_editor/sound_range.h"
#include "base/desktop_words.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The rules of the editor's tools that need no sound and no widget: where a stretch lies,
// which numbers change nothing, the questions' ranges and words, and what each tool says.
namespace EditorToolRules {

// What the tools say in the notification bar.
inline const QString kSelectFirst = QStringLiteral("Select part of the sound first: drag across the waveform.");
inline const QString kNothingCopied = QStringLiteral("Nothing copied yet: Copy or Cut first.");
inline const QString kCopied = QStringLiteral("Copied. Paste puts it at the play line.");
inline const QString kSplitWhere = DesktopWords::kSplitWhere;
inline const QString kSplitDone = QStringLiteral("Split: the part after is its own sound.");
inline const QString kSavedAsNew = QStringLiteral("Saved as a new sound.");
inline const QString kAlreadyMono = QStringLiteral("It is already one channel (mono).");
// The line over the effect buttons.
inline const QString kEffectsNote =
    QStringLiteral("Each works on the selection, or on the whole sound when nothing is selected.");

// A split leaves at least this much on either side of the play line.
inline constexpr qint64 kSplitMarginMs = 100;
// A fade without a selection covers this much at the start or the end.
inline constexpr qint64 kFadeMs = 2000;

// Where a pasted or added sound goes: over the selection, or in at the play line.
SoundRange insertStretch(const std::optional<SoundRange>& selection, qint64 playMs);

enum class Fade { in, out };
// The selection, or without one the first or last two seconds (or the whole of a shorter sound).
SoundRange fadeStretch(Fade fade, const std::optional<SoundRange>& selection, qint64 lengthMs);
// The fade's filter, as long as its stretch.
QString fadeFilter(Fade fade, SoundRange stretch);

bool canSplitAt(qint64 playMs, qint64 lengthMs);
// "Make mono" is offered only for a sound of more than one channel.
bool offersMono(int channels);

// A question for one number on a slider of `divisions` equal steps from min to max.
struct NumberQuestion {
  QString title;
  QString label;
  double min = 0;
  double max = 1;
  int divisions = 1;
  double start = 0;
  QString (*format)(double value) = nullptr;

  double valueAt(int position) const;
  int positionOf(double value) const;
  // The line over the slider: the label, ": " and the value in its form.
  QString line(double value) const;
};

// "1.0 s", "+6 dB" (rounded; "0 dB", "-3 dB"), "1.25×".
QString secondsWords(double seconds);
QString decibelWords(double db);
QString factorWords(double factor);

NumberQuestion silenceQuestion();
NumberQuestion gainQuestion(bool hasSelection);
NumberQuestion speedQuestion(bool hasSelection);

// The answers, as the steps take them; none where the answer changes nothing.
qint64 silenceMs(double seconds);
std::optional<int> gainDb(double answer);
QString gainBusyText(int db);
std::optional<double> speedFactor(double answer);

// Bass or treble: −12 … 12 dB in whole steps, at 0 to begin with; its line reads "Bass: +3 dB".
NumberQuestion shelfQuestion(const QString& name);
// The filter for the rounded gains; none when both round to 0.
std::optional<QString> equalizerFilter(double bassDb, double trebleDb);

// The busy text of a fixed effect, by its tool's label; empty for an unknown one.
QString fixedEffectBusyText(const QString& label);

// The file-open dialog's one group: its name, and its patterns in both cases, since the
// desktop's file names may be either.
inline const QString kSoundsGroup = QStringLiteral("Sounds");
QString soundFileFilter();

}  // namespace EditorToolRules
