#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>

// Makes a folder take no new file, no rename and no delete, also for root (which permissions
// do not stop: the immutable attribute does). Returns whether it took.
inline bool setUnwritable(const QString& folder, bool unwritable) {
  if (::geteuid() == 0) return QProcess::execute("chattr", {unwritable ? "+i" : "-i", folder}) == 0;
  const QFile::Permissions owner = QFile::ReadOwner | QFile::ExeOwner;
  return QFile::setPermissions(folder, unwritable ? owner : owner | QFile::WriteOwner);
}
