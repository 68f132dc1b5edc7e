/*
 * Writes files to be handed on into one folder and empties it on demand. put and putCopy each run
 * on a worker: _target makes sure the folder exists as a real directory, made with owner-only
 * rights, then the bytes are written atomically or the source copied over the name safeName gives.
 * Each task captures the folder's path by value and uses nothing else of the object.
 */
#include "media/share_folder.h"

#include "base/atomic_write.h"
#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "media/save_to_device.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

ShareFolder::ShareFolder()
    : ShareFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                  QStringLiteral("/Kelvo/shared")) {}

ShareFolder::ShareFolder(QString folder) : _folder(std::move(folder)) {}

ShareFolder& ShareFolder::instance() {
  static auto* folder = new ShareFolder();
  return *folder;
}

QString ShareFolder::safeName(const QString& fileName) {
  QString name = fileName;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Only the last path part is kept, with backslashes counted as separators: "a\\b/c.txt " gives
  // "c.txt".
  name = name.section(QLatin1Char('/'), -1).trimmed();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("shared");
  return name;
}

QString ShareFolder::_target(const QString& folderPath, const QString& fileName) {
  const QFileInfo folder(folderPath);
  // A link in the folder's place is never used as the folder: mkdir fails on it and the check
  // below throws.
  if (!folder.isDir() || folder.isSymLink()) {
    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // QFileInfo::absolutePath is the parent, so mkpath makes the parents with default rights and
    // only the folder itself gets owner-only rights.
    const bool made = QDir().mkpath(folder.absolutePath()) && QDir().mkdir(folderPath, own);
    // Two shares at once may both find no folder: the one whose mkdir comes second finds it made.
    const QFileInfo now(folderPath);
    if (!made && !(now.isDir() && !now.isSymLink())) {
      throw FileError(QStringLiteral("Could not make the folder %1 to share from").arg(folderPath));
    }
  }
  // The name is joined after safeName, so it cannot leave the folder through a folder part or
  // "..".
  return folderPath + QLatin1Char('/') + safeName(fileName);
}

// The work holds the folder's path, not this object: a share may end after its screen's
// folder object has gone.
QCoro::Task<QString> ShareFolder::put(QByteArray bytes, QString fileName) {
  const auto write = [folder = _folder, bytes = std::move(bytes), fileName] {
    const QString path = _target(folder, fileName);
    writeFileAtomically(path, bytes);
    return path;
  };
  co_return co_await onWorker(write);
}

QCoro::Task<QString> ShareFolder::putCopy(QString source, QString fileName) {
  const auto copy = [folder = _folder, source, fileName] {
    const QString path = _target(folder, fileName);
    copyFileReplacing(source, path);
    return path;
  };
  co_return co_await onWorker(copy);
}

QCoro::Task<> ShareFolder::clear() {
  const auto remove = [folder = _folder] {
    // remove_all takes a link away without following it.
    std::error_code error;
    // A folder that does not exist is no error here; remove_all then removes nothing.
    std::filesystem::remove_all(std::filesystem::path(folder.toStdU16String()), error);
    if (error) debugLog(QStringLiteral("shared files"), QString::fromLocal8Bit(error.message()));
  };
  co_await onWorker(remove);
}
