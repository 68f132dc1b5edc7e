#include "media/share_folder.h"

#include "base/atomic_write.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "base/scratch_folder.h"
#include "media/save_to_device.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

ShareFolder::ShareFolder() = default;

ShareFolder::ShareFolder(QString parent) : _parent(std::move(parent)) {}

ShareFolder& ShareFolder::instance() {
  static auto* folder = new ShareFolder();
  return *folder;
}

QString ShareFolder::safeName(const QString& fileName) {
  QString name = fileName;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  name = name.section(QLatin1Char('/'), -1).trimmed();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("shared");
  return name;
}

QString ShareFolder::_fresh(const QString& fileName) const {
  const QString parent = _parent.isEmpty() ? ScratchFolder::path() : _parent;
  const QString folder = parent + QStringLiteral("/share");
  // remove_all takes a link away without following it.
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(folder.toStdU16String()), error);
  if (error || !QDir().mkdir(folder)) {
    throw FileError(QStringLiteral("Could not make the folder %1 to share from").arg(folder));
  }
  return folder + QLatin1Char('/') + safeName(fileName);
}

QCoro::Task<QString> ShareFolder::put(QByteArray bytes, QString fileName) {
  const auto write = [this, bytes = std::move(bytes), fileName] {
    const QString path = _fresh(fileName);
    writeFileAtomically(path, bytes);
    return path;
  };
  co_return co_await onWorker(write);
}

QCoro::Task<QString> ShareFolder::putCopy(QString source, QString fileName) {
  const auto copy = [this, source, fileName] {
    const QString path = _fresh(fileName);
    copyFileReplacing(source, path);
    return path;
  };
  co_return co_await onWorker(copy);
}
