/*
 * Converts timed words to and from JSON and checks them against a plain text. Times leave as whole
 * milliseconds, truncated from microseconds by duration_cast, and untimed words leave as their
 * text alone. listFromJson decodes through decodeJsonKeepingReals and then fromJson per item, so
 * one bad item refuses the whole list, while listToJson writes each object's members by hand in a
 * fixed order.
 */
#include "media/timed_words.h"

#include "base/json_reals.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {
// JSON numbers written without a fraction or exponent are parsed as integers; "1500.0"
// stays a real number even though its value is whole, and is refused like any real.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
  // Only an Int or LongLong variant counts; a Double, a string or an absent member (an undefined
  // value) gives none.
  const QVariant variant = value.toVariant();
  switch (variant.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
      return variant.toLongLong();
    default:
      return std::nullopt;
  }
}

QByteArray jsonString(const QString& text) {
  // Wrapping the text in a one-element array lets Qt quote and escape it; cutting the first and
  // last bytes removes the brackets and leaves just the JSON string.
  const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return wrapped.mid(1, wrapped.size() - 2);
}
}  // namespace

QJsonObject TimedWords::toJson() const {
  QJsonObject object;
  if (!timed()) {
    object.insert(QStringLiteral("text"), _text);
    return object;
  }
  object.insert(QStringLiteral("start"), qint64(duration_cast<milliseconds>(_start).count()));
  object.insert(QStringLiteral("end"), qint64(duration_cast<milliseconds>(_end).count()));
  object.insert(QStringLiteral("text"), _text);
  return object;
}

std::optional<TimedWords> TimedWords::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const QJsonValue text = object.value(QStringLiteral("text"));
  if (!text.isString()) return std::nullopt;
  // Both absent means untimed; with only one present the code falls through, and the missing one
  // is not a whole number, so the object is refused.
  if (!object.contains(QStringLiteral("start")) && !object.contains(QStringLiteral("end"))) {
    return untimed(text.toString());
  }
  const std::optional<qint64> start = wholeNumber(object.value(QStringLiteral("start")));
  const std::optional<qint64> end = wholeNumber(object.value(QStringLiteral("end")));
  // A negative start would read back as untimed, so it is refused here.
  if (!start || !end || *start < 0) return std::nullopt;
  return TimedWords(milliseconds(*start), milliseconds(*end), text.toString());
}

QByteArray TimedWords::listToJson(const QList<TimedWords>& list) {
  QByteArray out("[");
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QJsonObject object = list[i].toJson();
    if (i > 0) out += ',';
    if (!list[i].timed()) {
      out += "{\"text\":" + jsonString(list[i].text()) + '}';
      continue;
    }
    // The numbers are taken from toJson so that both writers round the times the same way.
    out += "{\"start\":" + QByteArray::number(object.value(QStringLiteral("start")).toInteger());
    out += ",\"end\":" + QByteArray::number(object.value(QStringLiteral("end")).toInteger());
    out += ",\"text\":" + jsonString(list[i].text()) + '}';
  }
  return out + ']';
}

std::optional<QList<TimedWords>> TimedWords::listFromJson(const QByteArray& json) {
  const QJsonDocument document = decodeJsonKeepingReals(json);
  if (!document.isArray()) return std::nullopt;
  QList<TimedWords> list;
  for (const QJsonValue& item : document.array()) {
    std::optional<TimedWords> words = fromJson(item);
    if (!words) return std::nullopt;
    list.append(std::move(*words));
  }
  return list;
}

bool TimedWords::agree(const QList<TimedWords>& words, const QString& text) {
  QStringList texts;
  texts.reserve(words.size());
  for (const TimedWords& each : words) texts.append(each.text());
  // Example: words "Hello," and " world " join to "Hello,  world ", and both sides simplify to
  // "Hello, world".
  return texts.join(QLatin1Char(' ')).simplified() == text.simplified();
}
