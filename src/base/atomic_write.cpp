#include "base/atomic_write.h"

#include "base/file_error.h"
#include "base/part_files.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

bool syncToDisk(QFile& file) {
#ifdef Q_OS_WIN
  return ::_commit(file.handle()) == 0;
#else
  return ::fsync(file.handle()) == 0;
#endif
}

// The rename itself lives in the folder's entry list; without this a dead computer may come
// back with the old file after the call said the new one was written.
void syncFolderOf(const QString& path) {
#ifndef Q_OS_WIN
  const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (folder < 0) return;
  ::fsync(folder);  // some file systems cannot sync a folder; the file itself is synced already
  ::close(folder);
#else
  Q_UNUSED(path);
#endif
}

// A new temporary file beside `path` that did not exist before (so never a link planted there).
void openFresh(QFile& part, const QString& path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    part.setFileName(PartFiles::freshNameFor(path));
    if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    if (!part.exists()) break;
  }
  throw FileError(QStringLiteral("Could not write %1: %2").arg(path, part.errorString()));
}

// The temporary file a format names. Whatever is at that name (a crash's leftover, or a link
// someone planted) is taken away, never written through, and the file is made anew: should
// something take the name again in between, the write fails rather than follow it.
void openNamed(QFile& part, const QString& temporaryPath) {
  part.setFileName(temporaryPath);
  std::error_code ignored;
  std::filesystem::remove(fsPath(temporaryPath), ignored);
  if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    throw FileError(QStringLiteral("Could not write %1: %2").arg(temporaryPath, part.errorString()));
  }
}
}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes, const QString& temporaryPath) {
  QFile part;
  if (temporaryPath.isEmpty()) {
    openFresh(part, path);
  } else {
    openNamed(part, temporaryPath);
  }
  try {
    if (part.write(bytes) != bytes.size() || !part.flush() || !syncToDisk(part)) {
      throw FileError(QStringLiteral("Could not write %1: %2").arg(part.fileName(), part.errorString()));
    }
    part.close();
    // Keeps what the file allowed before: a rewrite changes the content, not who may read it.
    if (QFileInfo::exists(path)) part.setPermissions(QFile::permissions(path));
    std::error_code error;
    std::filesystem::rename(fsPath(part.fileName()), fsPath(path), error);
    if (error) {
      throw FileError(
          QStringLiteral("Could not rename %1: %2").arg(part.fileName(), QString::fromStdString(error.message())));
    }
  } catch (...) {
    part.close();
    QFile::remove(part.fileName());
    throw;
  }
  syncFolderOf(path);
}
