#include "media/timed_words.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaType>
#include <QVariant>

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {
// JSON numbers written without a fraction or exponent are parsed as integers; "1500.0"
// stays a real number even though its value is whole, and is refused like any real.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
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
  const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return wrapped.mid(1, wrapped.size() - 2);
}
}  // namespace

QJsonObject TimedWords::toJson() const {
  QJsonObject object;
  object.insert(QStringLiteral("start"), qint64(duration_cast<milliseconds>(_start).count()));
  object.insert(QStringLiteral("end"), qint64(duration_cast<milliseconds>(_end).count()));
  object.insert(QStringLiteral("text"), _text);
  return object;
}

std::optional<TimedWords> TimedWords::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const std::optional<qint64> start = wholeNumber(object.value(QStringLiteral("start")));
  const std::optional<qint64> end = wholeNumber(object.value(QStringLiteral("end")));
  const QJsonValue text = object.value(QStringLiteral("text"));
  if (!start || !end || !text.isString()) return std::nullopt;
  return TimedWords(milliseconds(*start), milliseconds(*end), text.toString());
}

QByteArray TimedWords::listToJson(const QList<TimedWords>& list) {
  QByteArray out("[");
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QJsonObject object = list[i].toJson();
    if (i > 0) out += ',';
    out += "{\"start\":" + QByteArray::number(object.value(QStringLiteral("start")).toInteger());
    out += ",\"end\":" + QByteArray::number(object.value(QStringLiteral("end")).toInteger());
    out += ",\"text\":" + jsonString(list[i].text()) + '}';
  }
  return out + ']';
}
