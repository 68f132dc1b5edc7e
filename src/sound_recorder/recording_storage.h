#pragma once

#include "platform/file_moves.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// What became of a rename request.
struct RenameOutcome {
  std::optional<QString> renamedTo;  // the file under its new name
  QString refusal;                   // a sentence for the user when the name cannot be used
};

// A recording in the desktop's trash, with its transcript when it had one: enough to put both
// back.
struct TrashedRecording {
  QString path;  // where it was
  QString inTrash;
  std::optional<QString> transcriptInTrash;
  std::optional<QString> wordsInTrash;  // the transcript's timed words
};

// The desktop's trash as the storage uses it. Both block; tests give one that stands for a
// desktop without a trash.
struct RecordingTrash {
  // Where the file lies in the trash; none when it could not go there.
  std::function<std::optional<QString>(const QString& path)> put;
  std::function<FileMoves::Moved(const QString& inTrash, const QString& target)> takeBack;
};

// Moves recordings into the recordings folder, renames and deletes them by fixed rules.
// Every file operation runs on a worker; none ever replaces an existing file. Nothing here
// re-reads the folder: the library does that after each change.
class RecordingStorage {
public:
  using PathStep = std::function<QCoro::Task<void>(QString path)>;

  // Deletes into the desktop's trash unless another is given.
  explicit RecordingStorage(QString folder, RecordingTrash trash = {});

  const QString& folderPath() const { return _folder; }

  // Runs before a recording is renamed or deleted: stops it if it is the one playing.
  void setStopPlaying(PathStep step) { _stopPlaying = std::move(step); }
  // Runs after a recording file is deleted: forgets it in the transcription queue, which
  // also removes its transcript. Until that queue is set, the transcript is removed here.
  void setForgetTranscript(PathStep step) { _forgetTranscript = std::move(step); }

  // Makes the folder (with its parents) when missing and returns it. Throws FileError.
  QCoro::Task<QString> folder();
  // Moves `source` in under `name` or the first free "name N" and returns the name used. A
  // name taken while the file moves is skipped, never replaced. On failure the source stays
  // put and FileError is thrown. The extension is the source's (".m4a" when it has none)
  // unless one is given.
  QCoro::Task<QString> keep(QString source, QString name, QString extension = QString());
  // Renames within the folder. The same path does nothing; a name that cannot be used or is
  // taken (also when it is taken while playback stops) is refused with a sentence.
  QCoro::Task<RenameOutcome> renameFile(QString file, QString newName);
  // Deletes the recording and its transcript. Throws FileError when the file stays.
  QCoro::Task<void> remove(QString file);
  // Moves the recording and its transcript to the trash, stopping it first when it plays; none
  // when the trash would not take the recording (nothing changed then).
  QCoro::Task<std::optional<TrashedRecording>> trash(QString file);
  // Puts a trashed recording back under its own name or, when that is taken now, the first
  // free "name N", with its transcript; returns its path. Throws FileError.
  QCoro::Task<QString> restore(TrashedRecording trashed);

  // The first free path for `name` + `extension` in `folder`: name, "name 2", "name 3", ...
  // Blocking.
  static QString freeName(const QString& folder, const QString& name, const QString& extension);

private:
  QString _folder;
  RecordingTrash _trash;
  PathStep _stopPlaying;
  PathStep _forgetTranscript;
};
