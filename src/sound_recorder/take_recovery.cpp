/*
 * Finds takes left in the staging folder and brings them into the library through the keep
 * function given at construction. recover() and keepWaiting() both list the audio_*.m4a files,
 * sorted by the start in their names, and run a per-take step over them one after another,
 * collecting the names the library reports. The recovery step skips marked takes and takes whose
 * lock is held, probes the rest for sound, and keeps or removes each one. The waiting step handles
 * marked takes only and keeps them under the stored name. Each step holds the take's TakeLock
 * while it works and lets it go at its end.
 */
#include "sound_recorder/take_recovery.h"

#include "base/atomic_write.h"
#include "base/debug_log.h"
#include "base/on_worker.h"
#include "base/remove_quietly.h"
#include "platform/ffmpeg_runner.h"
#include "platform/media_module.h"
#include "platform/standard_folders.h"
#include "sound_recorder/recording_place.h"
#include "sound_recorder/take_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {
const QString kContext = QStringLiteral("recording recovery");

// The mark sits beside the take, and its content is the name the take is to be kept under.
QString waitingMarkOf(const QString& take) { return take + QStringLiteral(".name"); }

// A take holds sound only with an audio stream and a duration that reads as a number above zero; a
// duration the probe could not give counts as no sound.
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
  // Only a file name of exactly the form audio_<digits>.m4a gives a start; any other name gives
  // none.
  static const QRegularExpression pattern(QStringLiteral("^audio_(\\d+)\\.m4a$"));
  const QRegularExpressionMatch match = pattern.match(QFileInfo(takePath).fileName());
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  // A digit run too long for qint64 fails toLongLong and also gives none.
  const qint64 ms = match.captured(1).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(ms);
}

QString TakeRecovery::message(const QStringList& names) {
  return QStringLiteral("Recovered a recording that was cut short: ") + names.join(QStringLiteral(", "));
}

QString TakeRecovery::waitedMessage(const QStringList& names) {
  // Only a list of exactly one name gets the singular wording; an empty list gets the plural.
  const QString kept = names.size() == 1 ? QStringLiteral("Kept the recording that waited for its folder: ")
                                         : QStringLiteral("Kept the recordings that waited for their folder: ");
  return kept + names.join(QStringLiteral(", "));
}

void TakeRecovery::markWaiting(const QString& takePath, const QString& name) {
  // The name is stored as UTF-8, which _keepWaitingOne reads back and trims.
  writeFileAtomically(waitingMarkOf(takePath), name.toUtf8());
}

QCoro::Task<QStringList> TakeRecovery::recover() {
  // Whether a take holds sound is the media layer's to say: without it, a take that cannot be
  // probed would count as empty and go. All stay for a later start instead.
  co_await MediaModule::instance().ready();
  co_return co_await _keepEach(&TakeRecovery::_recoverOne);
}

// Unlike recover(), this does not wait for the media layer, since the waiting step never probes.
QCoro::Task<QStringList> TakeRecovery::keepWaiting() { return _keepEach(&TakeRecovery::_keepWaitingOne); }

// Takes are handled one at a time, each awaited before the next starts, so names come back in
// listing order; takes that give none are left out.
QCoro::Task<QStringList> TakeRecovery::_keepEach(KeepOne keepOne) {
  const QStringList takes = co_await _takes();
  QStringList names;
  for (const QString& take : takes) {
    const std::optional<QString> name = co_await (this->*keepOne)(take);
    if (name) names << *name;
  }
  co_return names;
}

QCoro::Task<QStringList> TakeRecovery::_takes() {
  const QString configured = _folder;
  const auto list = [configured] {
    // An empty configured folder means the program's own staging folder, which is looked up on the
    // worker.
    const QString folder = configured.isEmpty()
                               ? RecordingPlace::stagingFolder(StandardFolders::instance(), QStringLiteral("recording"))
                               : configured;
    QStringList takes;
    QDir dir(folder);
    // Oldest first: audio_<ms> names sort by their start when their lengths agree.
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("audio_*.m4a")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) takes << entry.absoluteFilePath();
    // Sorted again by start time, since name order alone puts audio_999.m4a after audio_1000.m4a;
    // a name that gives no start sorts with an invalid QDateTime.
    std::sort(takes.begin(), takes.end(), [](const QString& a, const QString& b) {
      return startOf(a).value_or(QDateTime()) < startOf(b).value_or(QDateTime());
    });
    return takes;
  };
  co_return co_await onWorker(list);
}

QCoro::Task<std::optional<QString>> TakeRecovery::_keepWaitingOne(QString take) {
  // Shared so that each worker lambda below holds the same lock object across the awaits.
  auto lock = std::make_shared<TakeLock>(take);
  // Whole and marked, and nobody else busy with it (a recovery or keep running meanwhile).
  const auto waitingName = [lock, take]() -> std::optional<QString> {
    QFile mark(waitingMarkOf(take));
    // A take without a mark is not this step's; a held lock means a recovery or keep is busy with
    // it, so it is skipped this time.
    if (!mark.exists() || !lock->tryLock()) return std::nullopt;
    // An unreadable, empty or refused stored name falls back to the clock name of the take's
    // start, or of now when the file name gives none.
    const QString name = mark.open(QIODevice::ReadOnly) ? QString::fromUtf8(mark.readAll()).trimmed() : QString();
    if (!name.isEmpty() && !RecordingPlace::nameRefusal(name)) return name;
    return RecordingPlace::clockName(startOf(take).value_or(QDateTime::currentDateTime()));
  };
  const std::optional<QString> name = co_await onWorker(waitingName);
  if (!name) co_return std::nullopt;
  std::optional<QString> kept;
  try {
    // When keep throws, kept stays empty, so the mark stays and the take waits for a later call.
    kept = co_await _keep(take, *name);
  } catch (const std::exception& error) {
    debugLog(kContext, error);  // the folder still refuses it: it waits on
  }
  // The mark goes only once the take was kept; the lock is let go in either case.
  const auto done = [lock, take, kept] {
    if (kept) removeQuietly(waitingMarkOf(take), kContext);
    lock->unlock();
  };
  co_await onWorker(done);
  co_return kept;
}

QCoro::Task<std::optional<QString>> TakeRecovery::_recoverOne(QString take) {
  auto lock = std::make_shared<TakeLock>(take);
  // Held: another copy of the program is writing it now. Marked: whole, waiting for its folder.
  const auto tryLock = [lock, take] { return !QFile::exists(waitingMarkOf(take)) && lock->tryLock(); };
  if (!co_await onWorker(tryLock)) co_return std::nullopt;
  const auto unlock = [lock] { lock->unlock(); };

  bool sound = false;
  try {
    // A probe that throws is logged and leaves sound false, so that take is removed like an empty
    // one.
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
    // The clock name comes from the start in the file name; the current time is used only when the
    // name gives none.
    const QDateTime start = startOf(take).value_or(QDateTime::currentDateTime());
    try {
      kept = co_await _keep(take, RecordingPlace::clockName(start));
    } catch (const std::exception& error) {
      // It stays in the staging folder and is tried again at the next start.
      debugLog(kContext, error);
    }
  }
  // Reached on every path past the lock, so the lock is let go whether the take was kept, removed
  // or left in place.
  co_await onWorker(unlock);
  co_return kept;
}
