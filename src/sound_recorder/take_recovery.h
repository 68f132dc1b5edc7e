#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Takes cut short by a crash, a kill or a power cut stay in the staging folder. At start-up
// each one whose writer is gone (its TakeLock is free) and that holds sound is moved into the
// library under the clock name of its start; empty or unreadable ones are removed. A take
// another running program still writes is left alone.
//
// A whole take that the library could not take in (its folder refused it) waits in the
// staging folder too, marked with the name it was to have ("<take>.name"). keepWaiting()
// keeps those under that name, at the next stop or start at which the folder takes them;
// recover() leaves them to it, so they are never called cut short.
class TakeRecovery {
public:
  // Moves a file into the library under a name and returns the name used.
  using Keep = std::function<QCoro::Task<QString>(QString source, QString name)>;

  // keep: into the library; empty staging folder: the program's own.
  explicit TakeRecovery(Keep keep, QString stagingFolder = {});

  // The names the recovered takes got in the library, oldest take first. Waits for the media
  // layer; throws StateError, touching no take, when it could not be loaded.
  QCoro::Task<QStringList> recover();
  // The names the waiting whole takes got in the library, oldest first. One the folder still
  // refuses keeps waiting.
  QCoro::Task<QStringList> keepWaiting();

  // Marks a whole take to wait for the library under `name`. Blocking; throws FileError.
  static void markWaiting(const QString& takePath, const QString& name);

  // When a take began, from its file name audio_<ms since epoch>.m4a.
  static std::optional<QDateTime> startOf(const QString& takePath);
  // "Recovered a recording that was cut short: <names>".
  static QString message(const QStringList& names);
  // "Kept the recording that waited for its folder: <name>", or "the recordings … their".
  static QString waitedMessage(const QStringList& names);

private:
  using KeepOne = QCoro::Task<std::optional<QString>> (TakeRecovery::*)(QString take);
  QCoro::Task<QStringList> _keepEach(KeepOne keepOne);
  QCoro::Task<QStringList> _takes();
  QCoro::Task<std::optional<QString>> _recoverOne(QString take);
  QCoro::Task<std::optional<QString>> _keepWaitingOne(QString take);

  Keep _keep;
  QString _folder;
};
