/*
 * Holds fold states in a hash keyed without the prefix. It is filled once from preferences and
 * updated on each set. load() creates a one-shot operation on its first call and queues the read.
 * readStored marks the store loaded and completes that operation even after a caught failure, so
 * waiting cards resume.
 */
#include "ui/kit/kelvo_folds.h"

#include "base/debug_log.h"
#include "platform/preferences.h"

KelvoFolds::KelvoFolds(Preferences& preferences, QObject* parent)
    : QObject(parent), _preferences(preferences) {}

KelvoFolds& KelvoFolds::instance() {
  // Allocated on the heap and never deleted, so it lasts until the program ends.
  static auto* folds = new KelvoFolds(Preferences::instance());
  return *folds;
}

QFuture<void> KelvoFolds::load() {
  if (!_loading) {
    _loading.emplace();
    // Deferred, so the first screen is never held up by the store; cards show closed until
    // the states arrive.
    QMetaObject::invokeMethod(this, [this] { readStored(); }, Qt::QueuedConnection);
  }
  return _loading->future();
}

void KelvoFolds::readStored() {
  try {
    for (const QString& key : _preferences.keys()) {
      if (!key.startsWith(kPrefix)) continue;
      if (const std::optional<bool> open = _preferences.boolValue(key)) {
        // A stored key of "kelvo.fold." + "x" lands under "x". Keys for which boolValue gives
        // nothing are skipped.
        _open.insert(key.mid(kPrefix.size()), *open);
      }
    }
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("fold states not read"), error);
  }
  _loaded = true;
  _loading->complete();
}

bool KelvoFolds::isOpen(const QString& key) const { return _open.value(key, false); }

void KelvoFolds::set(const QString& key, bool open) {
  _open.insert(key, open);
  try {
    _preferences.setBool(kPrefix + key, open);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("fold state not saved"), error);
  }
}
