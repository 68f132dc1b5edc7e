#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

// Where a file handed on that exists only as a copy (a transcript shared as a file, a smaller
// copy) is written: "Kelvo/shared" in the user's cache folder, open to the user alone. It
// stays after the program closes, so a file copied to the clipboard still pastes then, and
// goes at the next start. A name shared again replaces the file of that name.
class ShareFolder {
 public:
  // In the user's cache folder ($XDG_CACHE_HOME).
  ShareFolder();
  // The folder itself (tests).
  explicit ShareFolder(QString folder);

  static ShareFolder& instance();

  const QString& path() const { return _folder; }

  // Writes `bytes` as a file named `fileName` (its folder part dropped) and returns its path.
  // Throws FileError.
  QCoro::Task<QString> put(QByteArray bytes, QString fileName);
  // Copies the file at `source` under `fileName`, without holding it in memory.
  QCoro::Task<QString> putCopy(QString source, QString fileName);
  // Removes the folder with everything in it: what an earlier run shared.
  QCoro::Task<> clear();

  // The name a shared file gets: no folder part, never empty, "." or "..".
  static QString safeName(const QString& fileName);

 private:
  // Makes the folder when missing and returns the path for `fileName` in it. Blocks.
  static QString _target(const QString& folder, const QString& fileName);

  QString _folder;
};
