#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Marks a take in the staging folder as being written by a live program: a lock file beside
// it ("<take>.lock") that the system lets go of when its owner dies. Recovery at start-up
// leaves every take alone whose lock is still held.
class TakeLock {
public:
  explicit TakeLock(QString takePath);
  ~TakeLock();
  TakeLock(const TakeLock&) = delete;
  TakeLock& operator=(const TakeLock&) = delete;

  // Takes the lock without waiting; false when another live program holds it or it cannot be
  // made. A lock left by a program that died is taken over.
  bool tryLock();
  bool isLocked() const;
  // Lets go and removes the lock file.
  void unlock();

  static QString lockPathOf(const QString& takePath);

private:
  std::unique_ptr<QLockFile> _lock;
};
