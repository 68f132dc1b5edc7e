#include "platform/file_moves.h"

#include "base/file_error.h"
#include "base/part_files.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileMoves {

namespace {
[[noreturn]] void fail(const QString& what, const QString& reason) {
  throw FileError(what + QStringLiteral(": ") + reason, reason);
}
}  // namespace

#ifdef Q_OS_WIN

Moved moveWithoutReplacing(const QString& source, const QString& target) {
  // Without MOVEFILE_REPLACE_EXISTING the move refuses a taken name; across volumes Windows
  // copies and removes the source itself, and removes a half copy when that fails.
  const auto from = reinterpret_cast<const wchar_t*>(source.utf16());
  const auto to = reinterpret_cast<const wchar_t*>(target.utf16());
  if (MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) return Moved::done;
  const DWORD code = GetLastError();
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return Moved::nameTaken;
  fail(QStringLiteral("Could not move %1 to %2").arg(source, target), QStringLiteral("error %1").arg(code));
}

namespace {
DWORD CALLBACK countCopied(LARGE_INTEGER, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                           HANDLE, LPVOID copied) {
  static_cast<std::atomic<qint64>*>(copied)->store(done.QuadPart, std::memory_order_relaxed);
  return PROGRESS_CONTINUE;
}
}  // namespace

void copyToNew(const QString& source, const QString& target, std::atomic<qint64>& copied) {
  const auto from = reinterpret_cast<const wchar_t*>(source.utf16());
  const auto to = reinterpret_cast<const wchar_t*>(target.utf16());
  // Windows removes a half copy itself when the copy fails.
  if (CopyFileExW(from, to, countCopied, &copied, nullptr, COPY_FILE_FAIL_IF_EXISTS)) return;
  fail(QStringLiteral("Could not copy %1 to %2").arg(source, target), QStringLiteral("error %1").arg(GetLastError()));
}

#else

namespace {
QString errorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// 0, EEXIST, EXDEV or another errno.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link refuses a taken name just as well.
  if (::link(from.constData(), to.constData()) != 0) {
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    // Nor hard links (FAT and the like): check, then rename; only a name that appears in
    // between these two steps could still be replaced there.
    struct stat existing {};
    if (::lstat(to.constData(), &existing) == 0) return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
  }
  if (::unlink(from.constData()) != 0) {
    const int code = errno;
    ::unlink(to.constData());
    return code;
  }
  return 0;
}

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Our own name for a half copy: the next start removes it if a kill leaves it behind.
QByteArray partNameFor(const QString& target) { return QFile::encodeName(PartFiles::freshNameFor(target)); }

// Copies the bytes and the modification time, then flushes; the copy is removed on failure.
void copyFlushed(const QByteArray& from, const QByteArray& to, const QString& what) {
  Descriptor in{::open(from.constData(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) fail(what, errorText(errno));
  struct stat info {};
  if (::fstat(in.fd, &info) != 0) fail(what, errorText(errno));
  Descriptor out{::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0666)};
  if (out.fd < 0) fail(what, errorText(errno));
  auto failAndRemove = [&](int code) {
    ::unlink(to.constData());
    fail(what, errorText(code));
  };
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer.data(), size_t(buffer.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failAndRemove(errno);
    if (got == 0) break;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = ::write(out.fd, buffer.constData() + written, size_t(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) failAndRemove(errno);
      written += put;
    }
  }
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  ::futimens(out.fd, times);
  // The source goes once this returns: the copy must be on the disk by then.
  if (::fsync(out.fd) != 0) failAndRemove(errno);
  if (::close(out.fd) != 0) {
    out.fd = -1;
    failAndRemove(errno);
  }
  out.fd = -1;
}
}  // namespace

void copyToNew(const QString& source, const QString& target, std::atomic<qint64>& copied) {
  const QString what = QStringLiteral("Could not copy %1 to %2").arg(source, target);
  const QByteArray to = QFile::encodeName(target);
  Descriptor in{::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) fail(what, errorText(errno));
  Descriptor out{::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
  if (out.fd < 0) fail(what, errorText(errno));
  auto failAndRemove = [&](int code) {
    ::unlink(to.constData());
    fail(what, errorText(code));
  };
  // The kernel copies without the bytes passing through here, as cp does; pieces keep the
  // progress moving. File systems that cannot take it get plain reads and writes.
  constexpr size_t kPiece = size_t(32) << 20;
  bool inKernel = true;
  QByteArray buffer;
  for (;;) {
    ssize_t got = -1;
    if (inKernel) {
      got = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, kPiece, 0);
      if (got < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        inKernel = false;
        buffer.resize(1 << 20);
        continue;
      }
    } else {
      got = ::read(in.fd, buffer.data(), size_t(buffer.size()));
      for (ssize_t written = 0; got > 0 && written < got;) {
        const ssize_t put = ::write(out.fd, buffer.constData() + written, size_t(got - written));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) failAndRemove(errno);
        written += put;
      }
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failAndRemove(errno);
    if (got == 0) break;
    copied.fetch_add(got, std::memory_order_relaxed);
  }
  if (::close(out.fd) != 0) {
    out.fd = -1;
    failAndRemove(errno);
  }
  out.fd = -1;
}

Moved moveWithoutReplacing(const QString& source, const QString& target) {
  const QString what = QStringLiteral("Could not move %1 to %2").arg(source, target);
  const QByteArray from = QFile::encodeName(source);
  const QByteArray to = QFile::encodeName(target);
  const int renamed = renameNoReplace(from, to);
  if (renamed == 0) return Moved::done;
  if (renamed == EEXIST) return Moved::nameTaken;
  if (renamed != EXDEV) fail(what, errorText(renamed));

  const QByteArray part = partNameFor(target);
  copyFlushed(from, part, what);
  const int placed = renameNoReplace(part, to);
  if (placed != 0) {
    ::unlink(part.constData());
    if (placed == EEXIST) return Moved::nameTaken;
    fail(what, errorText(placed));
  }
  if (::unlink(from.constData()) != 0) {
    // The file stays where it was rather than being in two places.
    const int code = errno;
    ::unlink(to.constData());
    fail(what, errorText(code));
  }
  return Moved::done;
}

#endif

}  // namespace FileMoves
