#include "sound_recorder/take_recovery.h"

#include "base/debug_log.h"
#include "base/on_worker.h"
#include "base/remove_quietly.h"
#include "platform/ffmpeg_runner.h"
#include "platform/standard_folders.h"
#include "sound_recorder/recording_place.h"
#include "sound_recorder/take_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {
const QString kContext = QStringLiteral("recording recovery");

bool holdsSound(const MediaInfo& info) {
  const bool audio = std::any_of(info.streams.begin(), info.streams.end(),
                                 [](const StreamInfo& stream) { return stream.type == QStringLiteral("audio"); });
  bool known = false;
  const double seconds = info.duration.toDouble(&known);
  return audio && known && seconds > 0;
}
}  // namespace

TakeRecovery::TakeRecovery(Keep keep, QString stagingFolder)
    : _keep(std::move(keep)), _folder(std::move(stagingFolder)) {}

std::optional<QDateTime> TakeRecovery::startOf(const QString& takePath) {
  static const QRegularExpression pattern(QStringLiteral("^audio_(\\d+)\\.m4a$"));
  const QRegularExpressionMatch match = pattern.match(QFileInfo(takePath).fileName());
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 ms = match.captured(1).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(ms);
}

QString TakeRecovery::message(const QStringList& names) {
  return QStringLiteral("Recovered a recording that was cut short: ") + names.join(QStringLiteral(", "));
}

QCoro::Task<QStringList> TakeRecovery::recover() {
  const QString configured = _folder;
  const auto list = [configured] {
    const QString folder = configured.isEmpty()
                               ? RecordingPlace::stagingFolder(StandardFolders::instance(), QStringLiteral("recording"))
                               : configured;
    QStringList takes;
    QDir dir(folder);
    // Oldest first: audio_<ms> names sort by their start when their lengths agree.
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("audio_*.m4a")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) takes << entry.absoluteFilePath();
    std::sort(takes.begin(), takes.end(), [](const QString& a, const QString& b) {
      return startOf(a).value_or(QDateTime()) < startOf(b).value_or(QDateTime());
    });
    return takes;
  };
  const QStringList takes = co_await onWorker(list);
  QStringList names;
  for (const QString& take : takes) {
    if (std::optional<QString> name = co_await _recoverOne(take)) names << *name;
  }
  co_return names;
}

QCoro::Task<std::optional<QString>> TakeRecovery::_recoverOne(QString take) {
  auto lock = std::make_shared<TakeLock>(take);
  const auto tryLock = [lock] { return lock->tryLock(); };
  // Held: another copy of the program is writing it now.
  if (!co_await onWorker(tryLock)) co_return std::nullopt;
  const auto unlock = [lock] { lock->unlock(); };

  bool sound = false;
  try {
    sound = holdsSound(co_await FfmpegRunner::background().probe(take));
  } catch (const std::exception& error) {
    debugLog(kContext, QStringLiteral("%1: %2").arg(QFileInfo(take).fileName(), QString::fromUtf8(error.what())));
  }
  std::optional<QString> kept;
  if (!sound) {
    debugLog(kContext, QStringLiteral("removed %1, which holds no sound").arg(QFileInfo(take).fileName()));
    const auto remove = [take] { removeQuietly(take, kContext); };
    co_await onWorker(remove);
  } else {
    const QDateTime start = startOf(take).value_or(QDateTime::currentDateTime());
    try {
      kept = co_await _keep(take, RecordingPlace::clockName(start));
    } catch (const std::exception& error) {
      // It stays in the staging folder and is tried again at the next start.
      debugLog(kContext, error);
    }
  }
  co_await onWorker(unlock);
  co_return kept;
}
