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
    try {
      folder = StandardFolders::instance().support();
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("saved recordings"), error);
    }
    return new SavedRecordings(folder + QStringLiteral("/saved_to_phone.txt"));
  }();
  return *saved;
}

QString SavedRecordings::_savedMark(const QString& file) {
  const QFileInfo info(file);
  return info.fileName() + QLatin1Char('|') + QString::number(info.size());
}

QStringList SavedRecordings::_savedList() const {
  QFile list(_listPath);
  if (!list.exists()) return {};
  if (!list.open(QIODevice::ReadOnly)) {
    throw FileError(QStringLiteral("Could not read %1: %2").arg(_listPath, list.errorString()));
  }
  return QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'));
}

QCoro::Task<bool> SavedRecordings::_wasSaved(QString file) {
  const auto look = [this, file, shared = _shared] {
    const std::lock_guard<std::mutex> lock(shared->mutex);
    if (!QFileInfo::exists(_listPath)) return false;
    try {
      return _savedList().contains(_savedMark(file));
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("saved recordings"), error);
      return true;
    }
  };
  co_return co_await onWorker(look);
}

QCoro::Task<void> SavedRecordings::_markSaved(QString file) {
  const auto mark = [this, file, shared = _shared] {
    const std::lock_guard<std::mutex> lock(shared->mutex);
    try {
      QStringList lines = _savedList();
      const QString line = _savedMark(file);
      if (lines.contains(line)) return;
      lines.append(line);
      writeFileAtomically(_listPath, lines.join(QLatin1Char('\n')).toUtf8());
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("saved recordings"), error);
    }
  };
  co_await onWorker(mark);
}
