/*
 * Turns the editor's numbers into the words it shows. The larger strings (outputSummary, position,
 * selectionLine, savedLength) are built from time and the three labels, so a change to one of
 * those shows everywhere it is used.
 */
#include "audio_editor/edit_page_words.h"

#include <cmath>

namespace EditPageWords {

QString time(double ms) {
  // Rounds to whole milliseconds first, then cuts the tenths: 59,999.6 rounds to 60,000 and reads
  // "1:00.0", while 1,299 reads "0:01.2".
  const qint64 whole = std::llround(ms);
  const qint64 minutes = whole / 60000;
  const qint64 seconds = whole / 1000 % 60;
  const qint64 tenths = whole / 100 % 10;
  return QStringLiteral("%1:%2.%3").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0')).arg(tenths);
}

QString speedLabel(double speed) {
  // Chopping zeros always stops at the point, because 'f' with two decimals always writes one: 10
  // gives "10.00", then "10.", then "10".
  QString text = QString::number(speed, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text + QChar(0x00D7);
}

QString pitchLabel(double semitones) {
  // Rounds to the nearest semitone before choosing the words, so 0.4 reads "As recorded" and −2.6
  // reads "−3 semitones".
  const qint64 n = std::llround(semitones);
  if (n == 0) return QStringLiteral("As recorded");
  const qint64 size = std::abs(n);
  return (n < 0 ? QString(QChar(0x2212)) : QStringLiteral("+")) + QString::number(size) + QStringLiteral(" semitone") +
         (size == 1 ? QString() : QStringLiteral("s"));
}

// 1.234 gives 123.4, which rounds to "123%".
QString volumeLabel(double volume) { return QString::number(std::llround(volume * 100)) + QLatin1Char('%'); }

QString outputSummary(double volume, double speed, double semitones) {
  return volumeLabel(volume) + QStringLiteral(" · ") + speedLabel(speed) + QStringLiteral(" · ") +
         pitchLabel(semitones);
}

QString position(qint64 playMs, qint64 lengthMs) {
  return time(double(playMs)) + QStringLiteral(" of ") + time(double(lengthMs));
}

QString selectionLine(const std::optional<SoundRange>& selection) {
  if (!selection) return QStringLiteral("Drag across the waveform to select");
  return QStringLiteral("Selected ") + time(double(selection->start)) + QStringLiteral(" – ") +
         time(double(selection->end)) + QStringLiteral(" (") + time(double(selection->span())) + QStringLiteral(")");
}

QString savedLength(qint64 lengthMs, double speed) {
  // The length is divided by the speed as given: 60,000 ms at 1.5 reads "Saved length: 0:40.0.".
  return QStringLiteral("Saved length: ") + time(double(lengthMs) / speed) + QLatin1Char('.');
}

QString keepPitchSubtitle(bool keepPitch) {
  return keepPitch ? QStringLiteral("Faster is lower: 2× is an octave lower, 0.5× an octave higher.")
                   : QStringLiteral("The pitch moves with the speed: 2× is an octave higher, 0.5× an octave lower.");
}

QString stepAction(const QString& action, const QString& label) {
  return label.isEmpty() ? action : action + QLatin1Char(' ') + label;
}

}  // namespace EditPageWords
