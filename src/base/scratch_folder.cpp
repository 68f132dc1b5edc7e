#include "base/scratch_folder.h"

#include "base/debug_log.h"
#include "base/file_error.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QString kLockName = QStringLiteral("lock");
const QString kContext = QStringLiteral("scratch folder");
// A folder without a lock may be one that another start has just made and not locked yet.
constexpr qint64 kUnlockedGraceSeconds = 60;

// The lock a folder holds while its program lives: released by the system when the program
// dies, however it dies.
class FolderLock {
public:
  enum class State { free, held, missing };

  // Makes the lock file in a new folder and holds it. Throws FileError.
  static FolderLock makeIn(const QString& folder);
  // Whether someone holds the lock of `folder`. When it is free, the returned lock holds it
  // until it goes, so that nobody takes the folder up meanwhile.
  static State tryIn(const QString& folder, FolderLock& taken);

  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept { *this = std::move(other); }
  FolderLock& operator=(FolderLock&& other) noexcept {
    std::swap(_handle, other._handle);
    return *this;
  }
  ~FolderLock() { release(); }
  void release();

private:
#ifndef Q_OS_WIN
  int _handle = -1;
#else
  std::unique_ptr<QFile> _handle;
#endif
};

#ifndef Q_OS_WIN
FolderLock FolderLock::makeIn(const QString& folder) {
  FolderLock lock;
  const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + kLockName);
  lock._handle = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock._handle < 0 || ::flock(lock._handle, LOCK_EX | LOCK_NB) != 0) {
    throw FileError(QStringLiteral("Could not lock the folder %1").arg(folder));
  }
  return lock;
}

FolderLock::State FolderLock::tryIn(const QString& folder, FolderLock& taken) {
  const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + kLockName);
  const int handle = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0) return errno == ENOENT ? State::missing : State::held;
  if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    ::close(handle);
    return State::held;
  }
  taken.release();
  taken._handle = handle;
  return State::free;
}

void FolderLock::release() {
  if (_handle >= 0) ::close(_handle);
  _handle = -1;
}
#else
// Windows keeps a file that is open without delete sharing from being removed: the lock is
// the open file, and a lock file that can be removed is one nobody holds.
FolderLock FolderLock::makeIn(const QString& folder) {
  FolderLock lock;
  lock._handle = std::make_unique<QFile>(folder + QLatin1Char('/') + kLockName);
  if (!lock._handle->open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
    throw FileError(QStringLiteral("Could not lock the folder %1").arg(folder));
  }
  return lock;
}

FolderLock::State FolderLock::tryIn(const QString& folder, FolderLock& taken) {
  Q_UNUSED(taken);
  const QString path = folder + QLatin1Char('/') + kLockName;
  if (!QFileInfo::exists(path)) return State::missing;
  return QFile::remove(path) ? State::free : State::held;
}

void FolderLock::release() { _handle.reset(); }
#endif

struct Made {
  std::mutex mutex;
  QString path;
  FolderLock lock;
  bool removedAtExit = false;
};

// Never freed: the exit handler reads it after static objects may be gone.
Made& made() {
  static auto* state = new Made;
  return *state;
}

void removeAtExit() { ScratchFolder::remove(); }

#ifndef Q_OS_WIN
// What was made is what is used: a real folder (not a link) of this user's, closed to others.
void checkPrivate(const QString& path) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
    throw FileError(QStringLiteral("Could not look at the folder %1").arg(path));
  }
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0) {
    throw FileError(QStringLiteral("The folder %1 is not this user's own").arg(path));
  }
}
#endif
}  // namespace

QString ScratchFolder::makePrivate(const QString& parent) {
  // mkdtemp underneath: a fresh random name, made with mode 0700, never an existing folder
  // or a link that someone planted under a name they guessed.
  QTemporaryDir folder(parent + QStringLiteral("/kelvo-scratch-XXXXXX"));
  if (!folder.isValid()) {
    throw FileError(QStringLiteral("Could not make a scratch folder in %1: %2").arg(parent, folder.errorString()));
  }
  folder.setAutoRemove(false);
  const QString path = QDir::cleanPath(folder.path());
#ifndef Q_OS_WIN
  try {
    checkPrivate(path);
  } catch (...) {
    QDir().rmdir(path);
    throw;
  }
#endif
  return path;
}

QString ScratchFolder::path() {
  Made& state = made();
  const std::lock_guard<std::mutex> lock(state.mutex);
  if (state.path.isEmpty() || !QFileInfo::exists(state.path)) {
    state.lock.release();
    const QString made = makePrivate(QDir::tempPath());
    try {
      state.lock = FolderLock::makeIn(made);
    } catch (...) {
      QDir(made).removeRecursively();
      throw;
    }
    state.path = made;
    if (!state.removedAtExit) {
      state.removedAtExit = true;
      std::atexit(removeAtExit);
    }
  }
  return state.path;
}

void ScratchFolder::remove() {
  Made& state = made();
  const std::lock_guard<std::mutex> lock(state.mutex);
  if (state.path.isEmpty()) return;
  // remove_all takes links away without following them.
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(state.path.toStdU16String()), error);
  if (error) debugLog(kContext, QString::fromStdString(error.message()));
  state.lock.release();
  state.path.clear();
}

QStringList ScratchFolder::removeLeftBehind(const QString& parent) {
  static const QRegularExpression pattern(QStringLiteral("^kelvo-scratch-[A-Za-z0-9]{6}$"));
  const QString own = [] {
    Made& state = made();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return state.path;
  }();
  QStringList removed;
  const QDir dir(parent.isEmpty() ? QDir::tempPath() : parent);
  const QFileInfoList entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo& entry : entries) {
    const QString folder = QDir::cleanPath(entry.absoluteFilePath());
    if (!pattern.match(entry.fileName()).hasMatch() || folder == own || entry.isSymLink()) continue;
#ifndef Q_OS_WIN
    struct stat status {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid())
      continue;
#endif
    FolderLock taken;
    const FolderLock::State state = FolderLock::tryIn(folder, taken);
    if (state == FolderLock::State::held) continue;
    if (state == FolderLock::State::missing &&
        entry.lastModified().secsTo(QDateTime::currentDateTime()) < kUnlockedGraceSeconds)
      continue;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(folder.toStdU16String()), error);
    if (error) {
      debugLog(kContext, folder + QStringLiteral(": ") + QString::fromStdString(error.message()));
    } else {
      removed << folder;
    }
  }
  return removed;
}
