#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class PreferencesError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The user's choices under dotted keys, kept as one JSON object in a file. The file is read
// once, at the first access; every change rewrites it through a temporary file and a rename,
// so a crash never leaves half a file. A damaged file is set aside and the defaults apply.
class Preferences {
public:
  // A preferences file larger than this is set aside as damaged, unread.
  static constexpr qint64 kMaxFileBytes = 1024 * 1024;

  explicit Preferences(QString filePath);

  // preferences.json in the support folder.
  static Preferences& instance();

  std::optional<bool> boolValue(const QString& key);
  std::optional<qint64> intValue(const QString& key);
  std::optional<double> doubleValue(const QString& key);
  std::optional<QString> stringValue(const QString& key);
  QStringList keys();

  // Each change takes effect in memory at once; a failed write throws PreferencesError.
  void setBool(const QString& key, bool value);
  void setInt(const QString& key, qint64 value);
  void setDouble(const QString& key, double value);
  void setString(const QString& key, const QString& value);
  void remove(const QString& key);

  const QString& filePath() const { return _filePath; }

private:
  const QJsonObject& values();
  void put(const QString& key, const QJsonValue& value);
  void write();
  void setAsideDamagedFile(const QString& reason);

  QString _filePath;
  QJsonObject _values;
  bool _loaded = false;
};
