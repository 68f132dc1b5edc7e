#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Operations on recordings that go through the `ffmpeg` program.
class MinuteTranscriber {
public:
  // The length of a media file in seconds, read from ffmpeg's description of it; none when
  // the file has no known length, is missing, or ffmpeg cannot be run.
  static QCoro::Task<std::optional<double>> secondsOf(QString path);
  // The length as ffmpeg's description gives it: "Duration: 00:01:05.50" is 65.5.
  static std::optional<double> durationIn(const QString& description);
};
