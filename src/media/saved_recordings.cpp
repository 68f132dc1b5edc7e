/*
 * Keeps the list of saved recordings' marks in one text file, read and rewritten whole on worker
 * threads. wasSaved looks for the file's mark as it is now; markSaved reads the list, appends the
 * mark when missing and writes the list again atomically. Each task locks the mutex in Shared,
 * which the object and every task it started hold together, so a task still runs safely after the
 * object has gone.
 */
#include "media/saved_recordings.h"

#include "base/atomic_write.h"
#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "platform/standard_folders.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

// Two marks at once would each write the list without the other's line.
struct SavedRecordings::Shared {
  std::mutex mutex;
};

SavedRecordings::SavedRecordings(QString listPath)
    : _listPath(std::move(listPath)), _shared(std::make_shared<Shared>()) {}

SavedRecordings& SavedRecordings::instance() {
  static auto* saved = [] {
    QString folder;
    // A support folder that cannot be found is logged rather than thrown, so instance() always
    // returns a registry.
    try {
      folder = StandardFolders::instance().support();
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("saved recordings"), error);
    }
    return new SavedRecordings(folder + QStringLiteral("/saved_to_phone.txt"));
  }();
  return *saved;
}

QString SavedRecordings::savedMark(const QString& file) {
  const QFileInfo info(file);
  // A missing file has size 0 here, so its mark ends in "|0".
  return info.fileName() + QLatin1Char('|') + QString::number(info.size());
}

namespace {
QStringList linesOf(const QString& listPath) {
  QFile list(listPath);
  if (!list.exists()) return {};
  if (!list.open(QIODevice::ReadOnly)) {
    throw FileError(QStringLiteral("Could not read %1: %2").arg(listPath, list.errorString()));
  }
  // An empty list file gives one empty line, not none, which no mark equals.
  return QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
}
}  // namespace

QStringList SavedRecordings::savedList() const { return linesOf(_listPath); }

QCoro::Task<bool> SavedRecordings::wasSaved(QString file) {
  // The work holds nothing of this object's: a save may end after its screen and this have gone.
  const auto look = [listPath = _listPath, file, shared = _shared] {
    const std::lock_guard<std::mutex> lock(shared->mutex);
    if (!QFileInfo::exists(listPath)) return false;
    try {
      return linesOf(listPath).contains(savedMark(file));
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("saved recordings"), error);
      return true;
    }
  };
  co_return co_await onWorker(look);
}

QCoro::Task<void> SavedRecordings::markSaved(QString file) {
  const auto mark = [listPath = _listPath, file, shared = _shared] {
    const std::lock_guard<std::mutex> lock(shared->mutex);
    try {
      QStringList lines = linesOf(listPath);
      const QString line = savedMark(file);
      // A mark already listed writes nothing, so marking twice keeps one line.
      if (lines.contains(line)) return;
      lines.append(line);
      writeFileAtomically(listPath, lines.join(QLatin1Char('\n')).toUtf8());
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("saved recordings"), error);
    }
  };
  co_await onWorker(mark);
}
