/*
 * Reads the model table line by line into a SpeechModels value and throws StateError naming the
 * first wrong line, counted from 1. builtIn parses the table built into the program once, on first
 * use. fromEnvironment reads a file named by an environment variable instead, and when that fails
 * it falls back to the built-in table with a problem recorded. find looks a model up by its exact
 * name, and urlOf resolves the model's file name against the folder address.
 */
#include "transcriber/speech_models.h"

#include "base/state_error.h"

#include <QFile>
#include <QRegularExpression>

extern const char* const kBuiltInSpeechModels;

namespace {
[[noreturn]] void wrongLine(int number, const QString& why) {
  throw StateError(QStringLiteral("Line %1 of the model table %2.").arg(number).arg(why));
}

SpeechModel modelOf(const QStringList& words, int number) {
  // Compiled once and kept for every later line.
  static const QRegularExpression name(QStringLiteral("^[a-z0-9][a-z0-9._-]*$"));
  static const QRegularExpression sha1(QStringLiteral("^[0-9a-f]{40}$"));
  // The words include the leading keyword, so a model line has four: keyword, name, size and hash.
  if (words.size() != 4) wrongLine(number, QStringLiteral("needs a name, a size and a SHA-1"));
  // The name becomes part of a file name: nothing that could leave the models' folder.
  if (!name.match(words[1]).hasMatch() || words[1].contains(QStringLiteral(".."))) {
    wrongLine(number, QStringLiteral("has a name that cannot be a file name"));
  }
  bool isNumber = false;
  const qint64 bytes = words[2].toLongLong(&isNumber);
  // A size of "0", "12MB" or a negative number is refused.
  if (!isNumber || bytes < 1) wrongLine(number, QStringLiteral("has no size in bytes"));
  // Lowered so upper-case hex digits are accepted and stored in lower case.
  const QString hash = words[3].toLower();
  if (!sha1.match(hash).hasMatch()) wrongLine(number, QStringLiteral("has no SHA-1 of 40 hex digits"));
  return SpeechModel{words[1], bytes, hash.toLatin1()};
}
}  // namespace

SpeechModels SpeechModels::parse(const QString& text) {
  SpeechModels table;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    // The line is trimmed first, so splitting on runs of blanks never yields an empty first word.
    const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")));
    // An address line with the wrong number of words falls through to the last branch and is
    // refused.
    if (words[0] == QStringLiteral("address") && words.size() == 2) {
      QUrl address(words[1], QUrl::StrictMode);
      if (!address.isValid() || address.host().isEmpty() ||
          (address.scheme() != QStringLiteral("https") && address.scheme() != QStringLiteral("http"))) {
        wrongLine(i + 1, QStringLiteral("has no web address"));
      }
      if (!address.path().endsWith(QLatin1Char('/'))) address.setPath(address.path() + QLatin1Char('/'));
      // A later address line replaces an earlier one.
      table._address = address;
    } else if (words[0] == QStringLiteral("model")) {
      const SpeechModel model = modelOf(words, i + 1);
      // Duplicates are caught before the model is appended, so the first line that repeats a name
      // is the one reported.
      if (table.find(model.name)) wrongLine(i + 1, QStringLiteral("names a model twice"));
      table._models.append(model);
    } else {
      wrongLine(i + 1, QStringLiteral("is neither an address nor a model"));
    }
  }
  // A table that lists models but has no address is still refused.
  if (table._address.isEmpty()) throw StateError(QStringLiteral("The model table has no address."));
  return table;
}

const SpeechModels& SpeechModels::builtIn() {
  static const SpeechModels table = parse(QString::fromUtf8(kBuiltInSpeechModels));
  return table;
}

SpeechModels SpeechModels::fromEnvironment() {
  const QString path = qEnvironmentVariable(kVariable);
  // An unset or empty variable selects the built-in table.
  if (path.isEmpty()) return builtIn();
  try {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      throw StateError(QStringLiteral("%1 could not be read: %2").arg(path, file.errorString()));
    }
    // Only the first 64 KiB are read, so a longer file is cut off there and may fail in the middle
    // of a line.
    return parse(QString::fromUtf8(file.read(64 * 1024)));
  } catch (const StateError& error) {
    // The copy still offers the built-in names, while the problem it carries explains why nothing
    // can be downloaded from it.
    SpeechModels table = builtIn();
    table._problem = QStringLiteral("the model table %1 names is wrong: %2")
                         .arg(QString::fromLatin1(kVariable), error.message());
    return table;
  }
}

std::optional<SpeechModel> SpeechModels::find(const QString& name) const {
  for (const SpeechModel& model : _models) {
    if (model.name == name) return model;
  }
  return std::nullopt;
}

QUrl SpeechModels::urlOf(const SpeechModel& model) const { return _address.resolved(QUrl(model.fileName())); }
