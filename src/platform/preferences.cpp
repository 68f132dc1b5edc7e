/*
 * Keeps the preferences as one JSON object, loaded by values() on the first read or write and
 * rewritten whole after each change. Getters return nothing for a missing key or one holding
 * another JSON type. put() and remove() skip the write when nothing changes. A file that is too
 * big, not JSON or not an object is renamed to ".damaged" and the run starts from an empty object;
 * a file that cannot be opened stays where it is.
 */
#include "platform/preferences.h"

#include "base/atomic_write.h"
#include "base/debug_log.h"
#include "base/file_error.h"
#include "platform/standard_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cmath>

Preferences::Preferences(QString filePath) : _filePath(std::move(filePath)) {}

Preferences& Preferences::instance() {
  // Built once, at the first call, and never deleted; when the support folder cannot be made, the
  // file goes to the temporary folder instead.
  static auto* preferences = [] {
    QString folder;
    try {
      folder = StandardFolders::instance().support();
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("preferences"), error);
      folder = QDir::tempPath();
    }
    return new Preferences(folder + QStringLiteral("/preferences.json"));
  }();
  return *preferences;
}

const QJsonObject& Preferences::values() {
  if (_loaded) return _values;
  // Set before reading, so a failed read is not tried again; the run then goes on with an empty
  // object.
  _loaded = true;
  QFile file(_filePath);
  if (!file.exists()) return _values;
  // A few settings take a few hundred bytes: a file this big is not ours as written, and would
  // be held in memory for the whole run.
  if (file.size() > kMaxFileBytes) {
    setAsideDamagedFile(QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes));
    return _values;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    debugLog(QStringLiteral("preferences not read"), file.errorString());
    return _values;
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
  file.close();
  if (parseError.error != QJsonParseError::NoError) {
    setAsideDamagedFile(parseError.errorString());
  } else if (!document.isObject()) {
    setAsideDamagedFile(QStringLiteral("not a JSON object"));
  } else {
    _values = document.object();
  }
  return _values;
}

// Keeps the damaged file beside the new one instead of overwriting what may be recoverable.
void Preferences::setAsideDamagedFile(const QString& reason) {
  debugLog(QStringLiteral("preferences damaged"), reason);
  const QString aside = _filePath + QStringLiteral(".damaged");
  // QFile::rename will not replace an existing file, so an older ".damaged" copy is removed first
  // and only the latest damaged file is kept.
  QFile::remove(aside);
  QFile::rename(_filePath, aside);
}

std::optional<bool> Preferences::boolValue(const QString& key) {
  const QJsonValue value = values().value(key);
  if (!value.isBool()) return std::nullopt;
  return value.toBool();
}

std::optional<qint64> Preferences::intValue(const QString& key) {
  const QJsonValue value = values().value(key);
  if (!value.isDouble()) return std::nullopt;
  const double number = value.toDouble();
  // JSON numbers are doubles: 3.0 reads back as 3, while 3.5 gives nothing.
  if (std::trunc(number) != number) return std::nullopt;
  return static_cast<qint64>(number);
}

std::optional<double> Preferences::doubleValue(const QString& key) {
  const QJsonValue value = values().value(key);
  if (!value.isDouble()) return std::nullopt;
  return value.toDouble();
}

std::optional<QString> Preferences::stringValue(const QString& key) {
  const QJsonValue value = values().value(key);
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

QStringList Preferences::keys() { return values().keys(); }

void Preferences::setBool(const QString& key, bool value) { put(key, value); }
// Stored as a double, which holds every integer up to 2^53 exactly.
void Preferences::setInt(const QString& key, qint64 value) { put(key, static_cast<double>(value)); }
void Preferences::setDouble(const QString& key, double value) { put(key, value); }
void Preferences::setString(const QString& key, const QString& value) { put(key, value); }

void Preferences::remove(const QString& key) {
  // Called to load the file first, so the first change does not write out an object that lacks the
  // keys already saved.
  values();
  if (!_values.contains(key)) return;
  _values.remove(key);
  write();
}

void Preferences::put(const QString& key, const QJsonValue& value) {
  values();
  // A missing key reads as an undefined value, which never equals the new value, so a new key is
  // always written.
  if (_values.value(key) == value) return;
  _values.insert(key, value);
  write();
}

void Preferences::write() {
  // Makes the folder in case it is missing, as it can be when the temporary-folder fallback is
  // used.
  QDir().mkpath(QFileInfo(_filePath).absolutePath());
  try {
    writeFileAtomically(_filePath, QJsonDocument(_values).toJson(QJsonDocument::Indented));
  } catch (const FileError& error) {
    throw PreferencesError(("preferences not saved: " + error.message()).toStdString());
  }
}
