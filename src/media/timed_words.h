#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <optional>

// One stretch of recognised speech and where it lies in its recording. Times are kept to
// the microsecond and travel as whole milliseconds.
class TimedWords {
public:
  TimedWords(std::chrono::microseconds start, std::chrono::microseconds end, QString text)
      : _start(start), _end(end), _text(std::move(text)) {}

  std::chrono::microseconds start() const { return _start; }
  std::chrono::microseconds end() const { return _end; }
  const QString& text() const { return _text; }

  // {"start": ms, "end": ms, "text": words}, in that order.
  QJsonObject toJson() const;
  // A value only for an object whose "start" and "end" are integers and whose "text" is a
  // string; anything else gives none. Extra members are ignored.
  static std::optional<TimedWords> fromJson(const QJsonValue& value);
  // A list as compact JSON text with each object's members in the order above (a
  // QJsonObject would sort them).
  static QByteArray listToJson(const QList<TimedWords>& list);

  bool operator==(const TimedWords&) const = default;

private:
  std::chrono::microseconds _start;
  std::chrono::microseconds _end;
  QString _text;
};
