#pragma once

#include "app/recording_files.h"
#include "app/recording_lengths.h"
#include "app/recording_words.h"
#include "media/timed_words.h"
#include "sound_recorder/recording_storage.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class EditorFiles;
class NowPlaying;
class RecordingTranscripts;

// What the program knows about the recordings: the files of the recordings folder newest
// first with their details, each one's transcript state, and the operations that keep,
// rename and delete them and have them written down. Every screen reads and changes the
// recordings through it. All file work runs on workers; a change to one recording is told
// as that recording's change, so a view redraws only its row.
class RecordingsLibrary : public QObject {
  Q_OBJECT
public:
  struct Parts {
    QString folder;                                 // empty: the user's recordings folder
    RecordingLengths::Measure measure;              // empty: libavformat in-process
    RecordingTranscripts* transcripts = nullptr;    // none: the program's queue
    NowPlaying* nowPlaying = nullptr;               // none: the program's playback
    EditorFiles* editorFiles = nullptr;             // none: the program's editor drafts
    RecordingTrash trash;                           // empty: the desktop's trash
  };

  // The user's recordings folder, measured in-process and written down by the program's queue.
  RecordingsLibrary();
  explicit RecordingsLibrary(Parts parts, QObject* parent = nullptr);

  // The user's recordings, for the whole run.
  static RecordingsLibrary& instance();

  const QString& folderPath() const { return _storage.folderPath(); }
  // The recordings, newest first.
  const QStringList& files() const { return _files; }
  // Until the first read has ended.
  bool loading() const { return _loading; }
  // Why the last read failed, until a read works again.
  const std::optional<QString>& error() const { return _error; }
  RecordingTranscripts& transcripts() const { return _transcripts; }
  // What plays the recordings; a recording that plays is stopped before it is renamed or
  // deleted.
  NowPlaying& nowPlaying() const { return _nowPlaying; }
  // What runs before a recording is renamed or deleted; stopping it in nowPlaying() unless
  // set otherwise.
  void setStopPlaying(RecordingStorage::PathStep step) { _storage.setStopPlaying(std::move(step)); }

  static QString nameOf(const QString& path);
  // "Tue, Mar. 5, 2024 · 2:07 pm · 1 min 5 sec · 352 KB", from what the last read found.
  QString detailsOf(const QString& path) const;
  // None when not measured yet; a none inside when measured and unknown.
  std::optional<RecordingLengths::Length> lengthOf(const QString& path) const { return _lengths.lengthOf(path); }
  bool measuring() const { return _lengths.measuring(); }
  // The transcript state for a recording's card. The stored text is read on a worker the
  // first time it is asked for; the row is told when it arrives.
  RecordingWords wordsFor(const QString& path);
  // The stored transcript's timed words, read on a worker; none when they do not fit it.
  QCoro::Task<std::optional<QList<TimedWords>>> timedWordsOf(QString path) const;
  // The recordings on screen now: their lengths are measured first.
  void showing(const QStringList& paths) { _lengths.prefer(paths); }

  // Lists the folder (made when missing) and replaces the files, then measures new lengths
  // without waiting. A failure shows as error() and in the debug log.
  QCoro::Task<void> read();
  // Makes the folder when missing and returns it.
  QCoro::Task<QString> folder() { return _storage.folder(); }
  // Moves a finished file in under `name` or the first free "name N", re-reads, and returns
  // the name used. On failure the file stays where it was and the error reaches the caller.
  // The extension is the source's unless one is given.
  QCoro::Task<QString> keep(QString source, QString name, QString extension = QString());
  // Renames a recording (stopping it first when it plays) and re-reads. The outcome's
  // refusal is a sentence for the user.
  QCoro::Task<RenameOutcome> renameFile(QString file, QString newName);
  // Deletes a recording and everything kept about it, then re-reads.
  QCoro::Task<void> remove(QString file);
  // Moves a recording and its transcript to the desktop's trash and re-reads; none when the
  // trash would not take it (nothing changed then). What the editor keeps about it stays
  // until letGoOfTrashed, so that restore finds it again.
  QCoro::Task<std::optional<TrashedRecording>> trash(QString file);
  // Puts a trashed recording back (under a free name when its own is taken now), re-reads,
  // and returns its path.
  QCoro::Task<QString> restore(TrashedRecording trashed);
  // A trashed recording will not be put back: what the editor kept about it goes.
  void letGoOfTrashed(const TrashedRecording& trashed);
  // Puts a recording into the transcription queue.
  void transcribe(const QString& path);
  // Stores words the user edited as the recording's transcript.
  QCoro::Task<void> saveWords(QString path, QString text);

signals:
  // A recording got a new name; told before the list that shows it.
  void renamed(const QString& from, const QString& to);
  // The files, the loading state or the error changed.
  void listChanged();
  // Something shown for this one recording changed: its length, its words or its place in
  // the transcription queue.
  void rowChanged(const QString& path);

private:
  struct Entry {
    QDateTime modified;
    qint64 size = 0;
  };

  void _loadWords(const QString& path);
  void _forgetWords(const QString& path);
  void _followQueue();

  RecordingTranscripts& _transcripts;
  NowPlaying& _nowPlaying;
  EditorFiles& _editorFiles;
  RecordingStorage _storage;
  RecordingLengths _lengths;
  QStringList _files;
  QHash<QString, Entry> _entries;
  bool _loading = true;
  std::optional<QString> _error;
  QHash<QString, std::optional<QString>> _texts;  // read so far; dropped when they change
  QHash<QString, quint64> _textsReading;  // the read under way for each path
  quint64 _readTokens = 0;
  quint64 _wordsChanges = 0;
  std::optional<QString> _running;  // the queue's current recording, as last told
};
