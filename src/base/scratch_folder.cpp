#include "base/scratch_folder.h"

#include "base/debug_log.h"
#include "base/file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
struct Made {
  std::mutex mutex;
  QString path;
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
    state.path = makePrivate(QDir::tempPath());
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
  if (error) debugLog(QStringLiteral("scratch folder"), QString::fromStdString(error.message()));
  state.path.clear();
}
