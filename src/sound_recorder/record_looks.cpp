/*
 * Turns the active recording's state into the words, numbers and choices the recording screen and
 * bar show. Each function here depends only on its arguments, except barAreaOf, which reads them
 * from an ActiveRecording.
 */
#include "sound_recorder/record_looks.h"

#include "sound_recorder/active_recording.h"

#include <algorithm>

namespace RecordLooks {

namespace {
QString two(qint64 number) { return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')); }
}  // namespace

// Negative elapsed time counts as zero. Tracing 3,725,000 ms: 3725 seconds gives 1 hour, 62 - 60 =
// 2 minutes and 3725 - 3720 = 5 seconds, so 1:02:05, with the hour left unpadded.
QString time(std::chrono::milliseconds elapsed) {
  const qint64 seconds = std::max<qint64>(0, elapsed.count() / 1000);
  const qint64 hours = seconds / 3600;
  const qint64 minutes = seconds / 60 - 60 * hours;
  const qint64 rest = seconds - 60 * (seconds / 60);
  if (hours == 0) return two(minutes) + QLatin1Char(':') + two(rest);
  return QString::number(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(rest);
}

// -60 dB gives 0, -30 dB gives 0.5 and 0 dB gives 1; anything quieter or louder is clamped.
double levelFraction(double levelDb, bool paused) {
  if (paused) return 0;
  return std::clamp((levelDb + 60.0) / 60.0, 0.0, 1.0);
}

QString stateWord(bool started, bool paused) {
  if (!started) return QStringLiteral("Starting…");
  return paused ? QStringLiteral("Paused") : QStringLiteral("Recording");
}

QString barText(bool started, bool paused, std::chrono::milliseconds elapsed) {
  return stateWord(started, paused) + QStringLiteral("  ·  ") + time(elapsed);
}

bool showsNoSound(bool started, bool heardSound, std::chrono::milliseconds elapsed) {
  return started && !heardSound && elapsed >= kNoSoundAfter;
}

QString notConnectedNotice(const QString& chosenName) {
  return QStringLiteral("%1 is not connected, so this recording comes from the system default microphone.")
      .arg(chosenName);
}

// Saving wins over everything, even a failure. Otherwise the bar shows only while a take is under
// way, its page is closed and it has not failed.
BarArea barArea(bool saving, bool underWay, bool pageOpen, bool failed) {
  if (saving) return BarArea::savingStrip;
  if (!underWay || pageOpen || failed) return BarArea::nothing;
  return BarArea::bar;
}

BarArea barAreaOf(ActiveRecording& recording) {
  return barArea(recording.saving().value(), recording.started() || recording.starting(),
                 recording.pageOpen().value(), recording.error().has_value());
}

}  // namespace RecordLooks
