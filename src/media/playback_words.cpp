/*
 * Turns playback values into what a player shows: the next speed in a fixed cycle, a speed's
 * label, and a minutes-and-seconds clock.
 */
#include "media/playback_words.h"

#include <algorithm>
#include <cmath>

double nextPlaybackSpeed(double speed) {
  const auto found = std::find(kPlaybackSpeeds.begin(), kPlaybackSpeeds.end(), speed);
  // find compares exactly, so a speed not in the list (1.3, say) or the last one (0.75) starts the
  // cycle again at 1.0.
  if (found == kPlaybackSpeeds.end() || found + 1 == kPlaybackSpeeds.end()) return kPlaybackSpeeds.front();
  return *(found + 1);
}

QString playbackSpeedLabel(double speed) {
  QString number;
  if (speed == std::floor(speed)) {
    number = QString::number(speed, 'f', 0);
  } else {
    number = QString::number(speed, 'f', 2);
    if (number.endsWith(QLatin1Char('0'))) number.chop(1);
  }
  return number + QStringLiteral("×");
}

QString playbackClock(std::chrono::milliseconds time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
  return QString::number(seconds / 60) + QLatin1Char(':') +
         QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
