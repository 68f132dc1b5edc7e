/*
 * Implements the editor tools' rules, none of which touch a sound or a widget. These cover where
 * an insert or fade lies, the split bounds, the number questions' slider mapping and value words,
 * and turning answers into step arguments, with nullopt where nothing would change. It also holds
 * the busy texts and the file dialog's filter. Every function is stateless apart from the static
 * tables. The questions built here feed the dialogs, and the answer functions feed the tool steps.
 */
#include "audio_editor/editor_tool_rules.h"

#include "audio_editor/sound_effects.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace EditorToolRules {

namespace {
// The speed question never runs a factor this close to 1: it would change nothing heard.
constexpr double kSameSpeed = 0.01;

QString wholeOrSelection(bool hasSelection) {
  return hasSelection ? QStringLiteral("the selection") : QStringLiteral("the whole sound");
}
}  // namespace

// With no selection the stretch is empty at the play line, so the step inserts rather than
// replaces: playMs 4200 gives {4200, 4200}.
SoundRange insertStretch(const std::optional<SoundRange>& selection, qint64 playMs) {
  return selection.value_or(SoundRange{playMs, playMs});
}

// Without a selection a fade in covers {0, min(length, 2000)} and a fade out covers {max(length −
// 2000, 0), length}. A 1500 ms sound gives {0, 1500} for both.
SoundRange fadeStretch(Fade fade, const std::optional<SoundRange>& selection, qint64 lengthMs) {
  if (selection) return *selection;
  if (fade == Fade::in) return {0, std::min(lengthMs, kFadeMs)};
  return {std::max<qint64>(lengthMs - kFadeMs, 0), lengthMs};
}

QString fadeFilter(Fade fade, SoundRange stretch) {
  return fade == Fade::in ? SoundEffects::fadeIn(stretch.span()) : SoundEffects::fadeOut(stretch.span());
}

// Both bounds are inclusive: with length 5000 the play line may sit anywhere from 100 to 4900. A
// sound shorter than 200 ms has no place to split.
bool canSplitAt(qint64 playMs, qint64 lengthMs) {
  return playMs >= kSplitMarginMs && playMs <= lengthMs - kSplitMarginMs;
}

bool offersMono(int channels) { return channels > 1; }

// The position is clamped to 0 … divisions first. For the silence question (0.5 … 10 in 19 steps),
// position 1 gives 0.5 + 9.5 · 1 / 19 = 1.0 s.
double NumberQuestion::valueAt(int position) const {
  return min + (max - min) * std::clamp(position, 0, divisions) / divisions;
}

// The inverse of valueAt, rounded to the nearest step and clamped, so a value outside the range
// lands on an end. The speed question's start of 1.25 gives (1.25 − 0.5) · 30 / 1.5 = 15.
int NumberQuestion::positionOf(double value) const {
  return std::clamp(int(std::lround((value - min) * divisions / (max - min))), 0, divisions);
}

QString NumberQuestion::line(double value) const { return label + QStringLiteral(": ") + format(value); }

QString secondsWords(double seconds) { return QString::number(seconds, 'f', 1) + QStringLiteral(" s"); }

// Rounds to whole decibels before writing and adds a plus sign only above zero, so 2.6 reads "+3
// dB" and -0.4 reads "0 dB".
QString decibelWords(double db) {
  const long rounded = std::lround(db);
  return (rounded > 0 ? QStringLiteral("+") : QString()) + QString::number(rounded) + QStringLiteral(" dB");
}

QString factorWords(double factor) { return QString::number(factor, 'f', 2) + QStringLiteral("×"); }

// 0.5 … 10 s in 19 steps of 0.5 s, starting at 1 s.
NumberQuestion silenceQuestion() {
  return {QStringLiteral("Put in silence"),
          QStringLiteral("Seconds of silence at the play line"),
          0.5,
          10,
          19,
          1,
          &secondsWords};
}

// −20 … 20 dB in 40 one-decibel steps, starting at +6.
NumberQuestion gainQuestion(bool hasSelection) {
  return {QStringLiteral("Louder or quieter"),
          QStringLiteral("Change ") + wholeOrSelection(hasSelection) + " by",
          -20,
          20,
          40,
          6,
          &decibelWords};
}

// 0.5 … 2 in 30 steps of 0.05, starting at 1.25×; the factor 1 sits at position 10.
NumberQuestion speedQuestion(bool hasSelection) {
  return {QStringLiteral("Speed"),
          QStringLiteral("Play ") + wholeOrSelection(hasSelection) + QStringLiteral(" at, the pitch kept"),
          0.5,
          2,
          30,
          1.25,
          &factorWords};
}

// Rounded to whole milliseconds: 1.5 s becomes 1500.
qint64 silenceMs(double seconds) { return std::llround(seconds * 1000); }

// Rounds the same way decibelWords shows the value, so the number the line read is the number
// applied. An answer that rounds to 0, such as 0.4, gives nothing.
std::optional<int> gainDb(double answer) {
  const int rounded = int(std::lround(answer));
  if (rounded == 0) return std::nullopt;
  return rounded;
}

QString gainBusyText(int db) {
  return db > 0 ? QStringLiteral("Making it louder…") : QStringLiteral("Making it quieter…");
}

// Factors within 0.01 of 1 give nothing; any other answer is passed on unrounded.
std::optional<double> speedFactor(double answer) {
  if (std::abs(answer - 1) < kSameSpeed) return std::nullopt;
  return answer;
}

// The title is empty and the name serves as the label; the range is −12 … 12 in 24 one-decibel
// steps from 0.
NumberQuestion shelfQuestion(const QString& name) { return {QString(), name, -12, 12, 24, 0, &decibelWords}; }

// Both gains are rounded before the check and before the filter is built. So 0.3 and -0.2 give
// nothing, while 1.6 and 0 give the filter for 2 and 0.
std::optional<QString> equalizerFilter(double bassDb, double trebleDb) {
  const long bass = std::lround(bassDb), treble = std::lround(trebleDb);
  if (bass == 0 && treble == 0) return std::nullopt;
  return SoundEffects::equalizer(double(bass), double(treble));
}

QString fixedEffectBusyText(const QString& label) {
  static const QHash<QString, QString> busy{
      {QStringLiteral("Normalize"), QStringLiteral("Normalizing…")},
      {QStringLiteral("Even out loudness"), QStringLiteral("Evening out…")},
      {QStringLiteral("Reduce noise"), QStringLiteral("Taking out noise…")},
      {QStringLiteral("Reduce noise (strong)"), QStringLiteral("Taking out noise…")},
      {QStringLiteral("Remove rumble"), QStringLiteral("Taking out rumble…")},
      {QStringLiteral("Remove hiss"), QStringLiteral("Taking out hiss…")},
      {QStringLiteral("Clearer voice"), QStringLiteral("Making the voice clearer…")},
      {QStringLiteral("Echo"), QStringLiteral("Adding echo…")},
      {QStringLiteral("Room"), QStringLiteral("Adding a room…")},
      {QStringLiteral("Reverse"), QStringLiteral("Reversing…")},
      {QStringLiteral("Remove pauses"), QStringLiteral("Taking out pauses…")},
  };
  // A label missing from the table gives an empty string, since QHash::value returns a
  // default-constructed value for a missing key.
  return busy.value(label);
}

QString soundFileFilter() {
  static const QStringList extensions{"m4a", "mp3", "aac", "wav", "ogg", "opus", "flac", "mp4"};
  QStringList patterns;
  // Every extension is listed in lower case, then all again in upper case, giving "Sounds (*.m4a
  // *.mp3 … *.M4A *.MP3 …)".
  for (const QString& extension : extensions) patterns << "*." + extension;
  for (const QString& extension : extensions) patterns << "*." + extension.toUpper();
  return kSoundsGroup + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

}  // namespace EditorToolRules
