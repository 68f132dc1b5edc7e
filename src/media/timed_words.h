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

  // Words whose place in the recording is not known (text the user changed by hand).
  static TimedWords untimed(QString text) {
    return TimedWords(std::chrono::microseconds(-1), std::chrono::microseconds(-1), std::move(text));
  }
  bool timed() const { return _start.count() >= 0; }

  // Meaningless for untimed words.
  std::chrono::microseconds start() const { return _start; }
  std::chrono::microseconds end() const { return _end; }
  const QString& text() const { return _text; }

  // {"start": ms, "end": ms, "text": words}, in that order; untimed words as {"text": words}.
  QJsonObject toJson() const;
  // A value only for an object whose "start" and "end" are integers (untimed: both absent)
  // and whose "text" is a string; anything else gives none. Extra members are ignored.
  static std::optional<TimedWords> fromJson(const QJsonValue& value);
  // A list as compact JSON text with each object's members in the order above (a
  // QJsonObject would sort them).
  static QByteArray listToJson(const QList<TimedWords>& list);
  // The list written by listToJson; none when the text is not such a list or any item is
  // not timed words.
  static std::optional<QList<TimedWords>> listFromJson(const QByteArray& json);
  // Whether the words are those of `text`: their texts joined by spaces are the text, with
  // any run of white space counted as one space.
  static bool agree(const QList<TimedWords>& words, const QString& text);

  bool operator==(const TimedWords&) const = default;

private:
  std::chrono::microseconds _start;
  std::chrono::microseconds _end;
  QString _text;
};
