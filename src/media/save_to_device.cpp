#include "media/save_to_device.h"

#include "base/atomic_write.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "base/part_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

FileError couldNotWrite(const QString& target, const QString& why) {
  return FileError(QStringLiteral("Could not write %1: %2").arg(QFileInfo(target).fileName(), why));
}

// A save to this name that was killed left its half copy beside the target; only that one
// (our own name for this target, a plain file of this user's from before this run) goes.
void removeKilledSaveOf(const QString& target) {
  const QFileInfo info(target);
  const QString name = info.fileName();
  PartFiles::removeLeftBehind(info.absolutePath(), [name](const QString& file) { return PartFiles::isPartOf(file, name); });
}

#ifndef Q_OS_WIN
// Closes a descriptor when the copy ends, however it ends.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The whole of `from` into `to`, in the kernel where it can (copy_file_range shares blocks on
// file systems that can), else through a buffer.
bool copyBytes(int from, int to, qint64 size, int& error) {
  qint64 left = size;
  while (left > 0) {
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, size_t(std::min<qint64>(left, 1 << 30)), 0);
    if (copied > 0) {
      left -= copied;
      continue;
    }
    if (copied == 0) break;  // the file shrank while it was copied: keep what there was
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) {
      error = errno;
      return false;
    }
    // Not on this pair of file systems: copy the rest through memory.
    static thread_local char buffer[1 << 20];
    for (;;) {
      const ssize_t got = ::read(from, buffer, sizeof buffer);
      if (got == 0) return true;
      if (got < 0) {
        if (errno == EINTR) continue;
        error = errno;
        return false;
      }
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::write(to, buffer + done, size_t(got - done));
        if (put < 0) {
          if (errno == EINTR) continue;
          error = errno;
          return false;
        }
        done += put;
      }
    }
  }
  return true;
}
#endif
}  // namespace

void copyFileReplacing(const QString& source, const QString& target) {
#ifndef Q_OS_WIN
  Descriptor from{::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC)};
  if (from.fd < 0)
    throw FileError(QStringLiteral("Could not read %1: %2").arg(QFileInfo(source).fileName(), reason(errno)));
  struct stat status {};
  if (::fstat(from.fd, &status) != 0)
    throw FileError(QStringLiteral("Could not read %1: %2").arg(source, reason(errno)));

  removeKilledSaveOf(target);
  // A name beside the target that did not exist before, so never a link someone planted.
  Descriptor to;
  QString part;
  for (int attempt = 0; attempt < 16 && to.fd < 0; ++attempt) {
    part = PartFiles::freshNameFor(target);
    to.fd = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (to.fd < 0 && errno != EEXIST) break;
  }
  if (to.fd < 0) throw couldNotWrite(target, reason(errno));

  // Replacing a file, the copy reaches the disk before the rename, so that a computer that dies
  // meanwhile comes back with the old file or the whole new one. A new name has nothing to lose
  // (the recording stays in the app) and is left to the system's own write-back, as cp does.
  // The copy keeps who may read the file it replaces: a private file stays private.
  struct stat replaced {};
  const bool replacing = ::stat(QFile::encodeName(target).constData(), &replaced) == 0;
  int error = 0;
  if ((replacing && ::fchmod(to.fd, replaced.st_mode & 0777) != 0) ||
      !copyBytes(from.fd, to.fd, status.st_size, error) || (replacing && ::fsync(to.fd) != 0) ||
      ::close(std::exchange(to.fd, -1)) != 0) {
    if (error == 0) error = errno;
    ::unlink(QFile::encodeName(part).constData());
    throw couldNotWrite(target, reason(error));
  }
  if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
    error = errno;
    ::unlink(QFile::encodeName(part).constData());
    throw couldNotWrite(target, reason(error));
  }
#else
  // The same steps through Qt: a new file beside the target, then a rename over it.
  removeKilledSaveOf(target);
  const QString part = PartFiles::freshNameFor(target);
  if (!QFile::copy(source, part)) throw couldNotWrite(target, QStringLiteral("the copy failed"));
  if (QFileInfo::exists(target)) QFile::setPermissions(part, QFile::permissions(target));
  std::error_code error;
  std::filesystem::rename(std::filesystem::path(part.toStdU16String()), std::filesystem::path(target.toStdU16String()),
                          error);
  if (error) {
    QFile::remove(part);
    throw couldNotWrite(target, QString::fromStdString(error.message()));
  }
#endif
}

namespace {
// Asks where, then writes there on a worker; none when the user chose nowhere.
QCoro::Task<std::optional<QString>> saveWhereAsked(QString suggestedName, AskWhereToSave askWhere,
                                                   std::function<void(const QString& target)> write) {
  const std::optional<QString> target = co_await askWhere(std::move(suggestedName));
  if (!target || target->isEmpty()) co_return std::nullopt;
  const auto writeThere = [write = std::move(write), target = *target] { write(target); };
  co_await onWorker(writeThere);
  co_return target;
}
}  // namespace

QCoro::Task<std::optional<QString>> saveFileToDevice(QString fileToSave, QString suggestedName,
                                                     AskWhereToSave askWhere) {
  return saveWhereAsked(std::move(suggestedName), std::move(askWhere),
                        [fileToSave](const QString& target) { copyFileReplacing(fileToSave, target); });
}

QCoro::Task<std::optional<QString>> saveBytesToDevice(QByteArray bytes, QString suggestedName,
                                                      AskWhereToSave askWhere) {
  return saveWhereAsked(std::move(suggestedName), std::move(askWhere),
                        [bytes](const QString& target) { writeFileAtomically(target, bytes); });
}

QString savedToWords(const QString& savedPath) {
  return QStringLiteral("Saved to ") + QDir::toNativeSeparators(QFileInfo(savedPath).absolutePath());
}
