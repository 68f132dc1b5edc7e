#pragma once

#include "base/one_shot.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class Preferences;

// Which fold cards are open, remembered across runs: one boolean per fold key that was ever
// toggled, stored under "kelvo.fold." + key. Cards read the map synchronously; the stored
// states arrive once, through load().
class KelvoFolds : public QObject {
  Q_OBJECT
public:
  static inline const QString kPrefix = QStringLiteral("kelvo.fold.");

  explicit KelvoFolds(Preferences& preferences, QObject* parent = nullptr);

  // Over Preferences::instance(), for the whole program.
  static KelvoFolds& instance();

  // Reads the stored states on a later turn of the event loop. Runs once: every call returns
  // the same operation, which finishes (with isLoaded() true) even when reading fails.
  QFuture<void> load();
  bool isLoaded() const { return _loaded; }

  // False for a key never toggled.
  bool isOpen(const QString& key) const;
  // Takes effect at once; a failure to store is logged and otherwise ignored.
  void set(const QString& key, bool open);

private:
  void readStored();

  Preferences& _preferences;
  QHash<QString, bool> _open;
  bool _loaded = false;
  std::optional<OneShot<void>> _loading;
};
