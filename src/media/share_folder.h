#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

// Where files handed to the share sheet are written: a folder of the program's own inside its
// private scratch folder, never a name in the shared temporary folder that someone else could
// have planted as a link. Each share empties it first, so a file shared before is gone by the
// next share; the scratch folder goes at exit with whatever is left.
class ShareFolder {
 public:
  // In the program's scratch folder.
  ShareFolder();
  // In `parent` (tests), which must be the user's own.
  explicit ShareFolder(QString parent);

  static ShareFolder& instance();

  // Writes `bytes` as a file named `fileName` (its folder part dropped) and returns its path.
  // Throws FileError.
  QCoro::Task<QString> put(QByteArray bytes, QString fileName);
  // Copies the file at `source` under `fileName`, without holding it in memory.
  QCoro::Task<QString> putCopy(QString source, QString fileName);

  // The name a shared file gets: no folder part, never empty, "." or "..".
  static QString safeName(const QString& fileName);

 private:
  // Empties the folder (made when missing) and returns the path for `fileName` in it. Blocks.
  QString _fresh(const QString& fileName) const;

  QString _parent;  // empty: the scratch folder
};
