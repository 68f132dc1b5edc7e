#include "transcriber/minute_transcriber.h"

#include "base/debug_log.h"
#include "platform/child_process.h"

#include <QRegularExpression>

std::optional<double> MinuteTranscriber::durationIn(const QString& description) {
  static const QRegularExpression pattern(QStringLiteral(R"(Duration: (\d+):(\d+):(\d+(?:\.\d+)?))"));
  const QRegularExpressionMatch match = pattern.match(description);
  if (!match.hasMatch()) return std::nullopt;
  bool hoursRead = false, minutesRead = false, secondsRead = false;
  const double seconds = match.captured(1).toLongLong(&hoursRead) * 3600.0 +
                         match.captured(2).toLongLong(&minutesRead) * 60.0 +
                         match.captured(3).toDouble(&secondsRead);
  if (!hoursRead || !minutesRead || !secondsRead) {
    throw std::runtime_error("unreadable duration: " + match.captured(0).toStdString());
  }
  if (seconds <= 0) return std::nullopt;
  return seconds;
}

QCoro::Task<std::optional<double>> MinuteTranscriber::secondsOf(QString path) {
  try {
    // ffmpeg describes its input on the error stream and then fails for want of an
    // output; the exit code says nothing here.
    QStringList arguments{QStringLiteral("-i"), path};
    const ChildResult result = co_await ChildProcess::run(QStringLiteral("ffmpeg"), arguments);
    co_return durationIn(QString::fromUtf8(result.errors));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("length of"), QString::fromUtf8(error.what()));
    co_return std::nullopt;
  }
}
