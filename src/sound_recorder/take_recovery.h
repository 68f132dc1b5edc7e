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
class TakeRecovery {
public:
  // Moves a file into the library under a name and returns the name used.
  using Keep = std::function<QCoro::Task<QString>(QString source, QString name)>;

  // keep: into the library; empty staging folder: the program's own.
  explicit TakeRecovery(Keep keep, QString stagingFolder = {});

  // The names the recovered takes got in the library, oldest take first.
  QCoro::Task<QStringList> recover();

  // When a take began, from its file name audio_<ms since epoch>.m4a.
  static std::optional<QDateTime> startOf(const QString& takePath);
  // "Recovered a recording that was cut short: <names>".
  static QString message(const QStringList& names);

private:
  QCoro::Task<std::optional<QString>> _recoverOne(QString take);

  Keep _keep;
  QString _folder;
};
