#include "sound_recorder/take_lock.h"

#include <QLockFile>

TakeLock::TakeLock(QString takePath) : _lock(std::make_unique<QLockFile>(lockPathOf(takePath))) {
  // A take may be written for hours: only a dead owner makes a lock stale, never its age.
  _lock->setStaleLockTime(0);
}

TakeLock::~TakeLock() = default;

bool TakeLock::tryLock() { return _lock->tryLock(0); }

bool TakeLock::isLocked() const { return _lock->isLocked(); }

void TakeLock::unlock() { _lock->unlock(); }

QString TakeLock::lockPathOf(const QString& takePath) { return takePath + QStringLiteral(".lock"); }
