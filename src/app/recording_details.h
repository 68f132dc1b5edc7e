#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// The details line under a recording's name: "Tue, Mar. 5, 2024 · 2:07 pm · 1 min 5 sec · 352 KB".
namespace RecordingDetails {

// n in decimal, padded with "0" to at least two characters.
QString two(qint64 n);
// Local weekday, date and 12-hour time: "Tue, Mar. 5, 2024 · 2:07 pm"; empty for a time
// that is not known (a file gone before it could be looked at).
QString whenWords(const QDateTime& time);
// "1 hr 2 min", "1 min 5 sec", "59 sec"; remainders are dropped, never rounded.
QString lengthWords(std::chrono::milliseconds length);
// "352 KB" below a megabyte, "1.0 MB" from there on.
QString sizeWords(qint64 bytes);
// The whole line for a file last changed at `modified` with `size` bytes; the length only
// when it is known, the time only when it is valid.
QString detailsOf(const QDateTime& modified, qint64 size, std::optional<std::chrono::milliseconds> length);

}  // namespace RecordingDetails
