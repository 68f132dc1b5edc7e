/*
 * Formats a recording's details line from its local date and time, its length and its size, joined
 * by a middle dot. The time is left out when invalid and the length when unknown.
 */
#include "app/recording_details.h"

#include <QStringList>

namespace RecordingDetails {

namespace {
const QString kDot = QStringLiteral(" · ");
}

// Zero-pads to two digits, so 7 gives "07"; wider numbers stay as they are.
QString two(qint64 n) {
  return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString whenWords(const QDateTime& time) {
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kMonths[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May",  "Jun.",
                                        "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
  // Invalid times give an empty string.
  if (!time.isValid()) return QString();
  const QDateTime local = time.toLocalTime();
  const QDate date = local.date();
  const int hour = local.time().hour();
  // Midnight and noon show as 12, so hour 0 gives "12:05 am" and hour 13 gives "1:05 pm".
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  // dayOfWeek runs from 1 for Monday, and the arrays index from 0.
  return QStringLiteral("%1, %2 %3, %4").arg(QLatin1String(kDays[date.dayOfWeek() - 1]),
                                             QLatin1String(kMonths[date.month() - 1]))
             .arg(date.day())
             .arg(date.year()) +
         kDot + QStringLiteral("%1:%2 %3").arg(hour12).arg(two(local.time().minute()),
                                                      hour >= 12 ? QStringLiteral("pm") : QStringLiteral("am"));
}

QString lengthWords(std::chrono::milliseconds length) {
  // Truncated to whole seconds: 3,725,900 ms is 3725 s, which gives "1 hr 2 min", since seconds
  // are dropped once there are hours.
  const qint64 totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
  const qint64 hours = totalSeconds / 3600;
  const qint64 minutes = totalSeconds / 60 % 60;
  const qint64 seconds = totalSeconds % 60;
  if (hours > 0) {
    return minutes > 0 ? QStringLiteral("%1 hr %2 min").arg(hours).arg(minutes) : QStringLiteral("%1 hr").arg(hours);
  }
  if (minutes > 0) {
    return seconds > 0 ? QStringLiteral("%1 min %2 sec").arg(minutes).arg(seconds)
                       : QStringLiteral("%1 min").arg(minutes);
  }
  return QStringLiteral("%1 sec").arg(seconds);
}

QString sizeWords(qint64 bytes) {
  // Based on 1024: 1,572,864 bytes is 1536 KB, which shows as "1.5 MB". Below 1024 KB the
  // kilobytes are rounded, so 1,500 bytes shows as "1 KB".
  const double kilobytes = bytes / 1024.0;
  if (kilobytes >= 1024) return QString::number(kilobytes / 1024, 'f', 1) + QStringLiteral(" MB");
  return QString::number(qRound64(kilobytes)) + QStringLiteral(" KB");
}

QString detailsOf(const QDateTime& modified, qint64 size, std::optional<std::chrono::milliseconds> length) {
  QStringList parts;
  if (modified.isValid()) parts << whenWords(modified);
  if (length) parts << lengthWords(*length);
  // The size is always there, so the line is never empty.
  parts << sizeWords(size);
  return parts.join(kDot);
}

}  // namespace RecordingDetails
