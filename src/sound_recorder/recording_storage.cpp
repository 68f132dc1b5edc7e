/*
 * Carries out RecordingStorage's file work: taking staged recordings into the folder, renaming,
 * deleting, trashing and restoring them. Each blocking step is a lambda that captures copies of
 * what it needs and is handed to onWorker, and the coroutine resumes once the worker is done. Free
 * names come from freeName, which probes name, "name 2", "name 3" and so on. Moves go through a
 * no-replace move, and a loop looks for a fresh name when a move does not report done. A
 * stop-playing step, when set, runs before a file is renamed, deleted or trashed; afterwards the
 * transcript is dropped through the forget step when one is set, else through the transcript
 * shelf.
 */
#include "sound_recorder/recording_storage.h"

#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "chunked_transcriber/transcript_shelf.h"
#include "platform/desktop_trash.h"
#include "platform/file_moves.h"
#include "sound_recorder/recording_place.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {
// The refusal sentence renameFile gives both when the name is seen taken up front and when the
// move itself finds it taken.
QString takenSentence(const QString& name) {
  return QStringLiteral("There is already a recording called %1.").arg(name);
}

// Anything at the path counts, a link that leads nowhere included.
bool somethingAt(const QString& path) {
  // exists() follows links, so a link that leads nowhere reports false; isSymLink() catches that
  // case so such a link still blocks the name.
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

// create_directories reports through an error_code, so a failure comes back as a value and becomes
// a FileError carrying the system's message; a folder that already exists is no error. The folder
// is returned so callers can use the result directly.
QString makeFolder(const QString& folder) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
  if (error) {
    const QString reason = QString::fromLocal8Bit(error.message());
    throw FileError(QStringLiteral("Could not make the folder %1: %2").arg(folder, reason), reason);
  }
  return folder;
}

// Blocking: moves the file in under the first name that is free at the moment of the move.
QString moveIn(const QString& folder, const QString& source, const QString& name, const QString& extension) {
  // The folder is made first, so a missing recordings folder does not make freeName or the move
  // fail.
  makeFolder(folder);
  // freeName only looks, so the name can be taken between the look and the move; any result other
  // than done sends the loop round for a fresh look.
  for (;;) {
    const QString candidate = RecordingStorage::freeName(folder, name, extension);
    const QString target = folder + QLatin1Char('/') + candidate + extension;
    if (FileMoves::moveWithoutReplacing(source, target) == FileMoves::Moved::done) return candidate;
  }
}

// Blocking: takes a file of the transcript back from the trash to where it belongs beside
// the restored recording; the recording is back either way, so a failure is only logged.
void takeBackBeside(const decltype(RecordingTrash::takeBack)& takeBack, const std::optional<QString>& inTrash,
                    const QString& target) {
  // No file of this kind went to the trash, so there is nothing to take back.
  if (!inTrash) return;
  try {
    // The transcript's folder is made first, since it need not exist yet.
    makeFolder(QFileInfo(target).path());
    // Unlike the recording, a transcript gets no other name: when something already sits at its
    // target, it stays in the trash.
    if (takeBack(*inTrash, target) != FileMoves::Moved::done) {
      debugLog(QStringLiteral("recording restore"), QStringLiteral("a transcript is in the way at ") + target);
    }
  } catch (const FileError& error) {
    debugLog(QStringLiteral("recording restore"), error.message());
  }
}
}  // namespace

// Empty trash functions fall back to the desktop's trash, so a default RecordingTrash means the
// real one.
RecordingStorage::RecordingStorage(QString folder, RecordingTrash trash)
    : _folder(std::move(folder)), _trash(std::move(trash)) {
  if (!_trash.put) _trash.put = DesktopTrash::moveToTrash;
  if (!_trash.takeBack) _trash.takeBack = DesktopTrash::restore;
}

QCoro::Task<QString> RecordingStorage::folder() {
  // The lambda captures a copy of the path rather than this, so the worker touches no member of
  // the object.
  const auto make = [folder = _folder] { return makeFolder(folder); };
  co_return co_await onWorker(make);
}

QString RecordingStorage::freeName(const QString& folder, const QString& name, const QString& extension) {
  QString candidate = name;
  // The counter starts at 2, so the first suffixed candidate is "name 2"; the bare name is tried
  // before any suffix.
  for (int n = 2; somethingAt(folder + QLatin1Char('/') + candidate + extension); ++n) {
    candidate = name + QLatin1Char(' ') + QString::number(n);
  }
  return candidate;
}

QCoro::Task<QString> RecordingStorage::keep(QString source, QString name, QString extension) {
  // The name is checked before any file is touched, so a refused name throws FileError with the
  // user's sentence and the source stays where it is.
  if (const std::optional<QString> refusal = RecordingPlace::nameRefusal(name)) throw FileError(*refusal);
  // An empty extension means the source's own; a source without one, or whose only dot leads its
  // name, gets .m4a.
  if (extension.isEmpty()) extension = RecordingPlace::extensionOf(source).value_or(QStringLiteral(".m4a"));
  const auto move = [folder = _folder, source, name, extension] { return moveIn(folder, source, name, extension); };
  co_return co_await onWorker(move);
}

QCoro::Task<RenameOutcome> RecordingStorage::renameFile(QString file, QString newName) {
  if (const std::optional<QString> refusal = RecordingPlace::nameRefusal(newName)) {
    co_return RenameOutcome{std::nullopt, *refusal};
  }
  // The new name keeps the old folder and extension, and a file without an extension gets none.
  // Example: /r/Talk.m4a renamed to Notes targets /r/Notes.m4a.
  const QString target =
      QFileInfo(file).path() + QLatin1Char('/') + newName + RecordingPlace::extensionOf(file).value_or(QString());
  // Renaming to the current path gives an empty outcome: neither a new path nor a refusal.
  if (target == file) co_return RenameOutcome{};
  const auto look = [target] { return somethingAt(target); };
  // This early look refuses a taken name before playback is stopped.
  const bool taken = co_await onWorker(look);
  if (taken) co_return RenameOutcome{std::nullopt, takenSentence(newName)};
  if (_stopPlaying) co_await _stopPlaying(file);
  // Checked again by the move itself: another rename may have taken the name meanwhile.
  const auto move = [file, target] { return FileMoves::moveWithoutReplacing(file, target); };
  const FileMoves::Moved moved = co_await onWorker(move);
  if (moved == FileMoves::Moved::nameTaken) co_return RenameOutcome{std::nullopt, takenSentence(newName)};
  // The transcript shelf hears of the new path only once the file has actually moved.
  co_await FileTranscriptShelf::instance.moved(file, target);
  co_return RenameOutcome{target, QString()};
}

QCoro::Task<void> RecordingStorage::remove(QString file) {
  // Playback of this file is stopped before the delete.
  if (_stopPlaying) co_await _stopPlaying(file);
  const auto remove = [file] {
    QFile recording(file);
    // A failed delete throws FileError with the system's reason, which ends the call before the
    // transcript step.
    if (!recording.remove()) {
      throw FileError(QStringLiteral("Could not delete %1: %2").arg(file, recording.errorString()),
                      recording.errorString());
    }
  };
  co_await onWorker(remove);
  // Once the forget step is set, it alone handles the transcript; the shelf is called directly
  // only while it is unset.
  if (_forgetTranscript) {
    co_await _forgetTranscript(file);
  } else {
    co_await FileTranscriptShelf::instance.deleted(file);
  }
}

QCoro::Task<std::optional<TrashedRecording>> RecordingStorage::trash(QString file) {
  if (_stopPlaying) co_await _stopPlaying(file);
  // The put function is copied into the lambda, so the worker runs without the storage object.
  const auto move = [file, put = _trash.put]() -> std::optional<TrashedRecording> {
    const std::optional<QString> inTrash = put(file);
    // When the recording itself does not go, nothing else is moved and the call returns none.
    if (!inTrash) return std::nullopt;
    TrashedRecording trashed{file, *inTrash, std::nullopt};
    // Transcript and timed-words files are put only when they exist; a put that fails leaves its
    // field as none.
    if (const QString transcript = FileTranscriptShelf::fileOf(file); QFileInfo::exists(transcript)) {
      trashed.transcriptInTrash = put(transcript);
    }
    if (const QString words = FileTranscriptShelf::wordsFileOf(file); QFileInfo::exists(words)) {
      trashed.wordsInTrash = put(words);
    }
    return trashed;
  };
  const std::optional<TrashedRecording> trashed = co_await onWorker(move);
  if (!trashed) co_return std::nullopt;
  // Out of the transcription queue; a transcript the trash would not take goes for good.
  if (_forgetTranscript) {
    co_await _forgetTranscript(file);
  } else {
    co_await FileTranscriptShelf::instance.deleted(file);
  }
  co_return trashed;
}

QCoro::Task<QString> RecordingStorage::restore(TrashedRecording trashed) {
  // Takes the recording back on the worker, looping as moveIn does whenever takeBack does not
  // report done.
  const auto back = [trashed, takeBack = _trash.takeBack] {
    const QString folder = QFileInfo(trashed.path).path();
    makeFolder(folder);
    const QString name = RecordingPlace::displayNameOf(trashed.path);
    const QString extension = RecordingPlace::extensionOf(trashed.path).value_or(QString());
    QString target;
    // The first round tries the old name itself; when something sits there now, freeName gives the
    // next free "name N".
    do {
      target = folder + QLatin1Char('/') + freeName(folder, name, extension) + extension;
    } while (takeBack(trashed.inTrash, target) != FileMoves::Moved::done);
    // Transcript files go to paths derived from the restored name, so a recording restored as
    // "Talk 2" gets its transcript under that name.
    takeBackBeside(takeBack, trashed.transcriptInTrash, FileTranscriptShelf::fileOf(target));
    takeBackBeside(takeBack, trashed.wordsInTrash, FileTranscriptShelf::wordsFileOf(target));
    return target;
  };
  co_return co_await onWorker(back);
}
