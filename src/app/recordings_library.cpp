/*
 * Lists the recordings folder on a worker and keeps each recording's modified time, size and
 * stored transcript text, telling views of changes to the list or to one row. read() replaces the
 * file list in one step and prefetches transcripts for the first rows. Other texts load through
 * wordsFor, with a token per path so a read overtaken by a change is dropped. Keep, rename,
 * remove, trash and restore go through the storage, move or drop the editor's files, then read the
 * folder again.
 */
#include "app/recordings_library.h"

#include "app/recording_details.h"
#include "base/debug_log.h"
#include "base/detached.h"
#include "base/on_worker.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "media/editor_files.h"
#include "media/now_playing.h"
#include "platform/standard_folders.h"
#include "sound_recorder/recording_place.h"

#include <QPointer>
#include <QTimer>

namespace {
// Transcripts read together with the listing: about a screenful, so the first rows show
// their words at once.
constexpr int kWordsWithListing = 24;

QString folderOrDefault(const QString& folder) {
  return folder.isEmpty() ? RecordingPlace::recordingsFolder(StandardFolders::instance()) : folder;
}

// Stops playback only when this path is the one playing; another recording keeps playing.
QCoro::Task<void> stopIfPlaying(NowPlaying* playing, QString path) {
  if (playing->isFor(path)) co_await playing->stop();
}

// The result of one worker pass: the listing and the prefetched texts, keyed by path, none where
// no transcript is stored.
struct Listing {
  QList<RecordingFile> files;
  QHash<QString, std::optional<QString>> words;
};
}  // namespace

RecordingsLibrary::RecordingsLibrary() : RecordingsLibrary(Parts{}) {}

RecordingsLibrary::RecordingsLibrary(Parts parts, QObject* parent)
    : QObject(parent), _transcripts(parts.transcripts ? *parts.transcripts : RecordingTranscripts::instance()),
      _nowPlaying(parts.nowPlaying ? *parts.nowPlaying : NowPlaying::instance()),
      _editorFiles(parts.editorFiles ? *parts.editorFiles : EditorFiles::instance()),
      _storage(folderOrDefault(parts.folder), std::move(parts.trash)), _lengths(std::move(parts.measure)) {
  // Nothing is renamed or deleted under the player's feet.
  _storage.setStopPlaying([playing = &_nowPlaying](QString path) { return stopIfPlaying(playing, std::move(path)); });
  // A deleted recording leaves the queue at once, and its transcript goes with it.
  _storage.setForgetTranscript([this](QString path) { return _transcripts.deleted(std::move(path)); });
  connect(&_lengths, &RecordingLengths::measured, this, &RecordingsLibrary::rowChanged);
  connect(&_transcripts, &RecordingTranscripts::stateChanged, this, &RecordingsLibrary::rowChanged);
  connect(&_transcripts, &RecordingTranscripts::wordsChanged, this, &RecordingsLibrary::_forgetWords);
  connect(&_transcripts.current(), &ChangeNotifier::changed, this, &RecordingsLibrary::_followQueue);
  // Progress matters only to the row being written down, so only that row is redrawn.
  connect(&_transcripts.progress(), &ChangeNotifier::changed, this, [this] {
    if (_running) emit rowChanged(*_running);
  });
  // Seeded so the first queue change can also tell the row it left.
  _running = _transcripts.current().value();
}

RecordingsLibrary& RecordingsLibrary::instance() {
  // Allocated once and never deleted, so it lasts the whole run.
  static auto* library = new RecordingsLibrary();
  return *library;
}

QString RecordingsLibrary::nameOf(const QString& path) { return RecordingPlace::displayNameOf(path); }

QString RecordingsLibrary::detailsOf(const QString& path) const {
  const Entry entry = _entries.value(path);
  const std::optional<RecordingLengths::Length> length = _lengths.lengthOf(path);
  // An unknown path gives a default entry, and an unmeasured length a default Length.
  return RecordingDetails::detailsOf(entry.modified, entry.size, length ? *length : RecordingLengths::Length());
}

QCoro::Task<std::optional<QList<TimedWords>>> RecordingsLibrary::timedWordsOf(QString path) const {
  const auto read = [shelf = &_transcripts.shelf(), path] { return shelf->readWords(path); };
  co_return co_await onWorker(read);
}

RecordingWords RecordingsLibrary::wordsFor(const QString& path) {
  const auto text = _texts.constFind(path);
  // A path not yet cached starts a read and shows no text for now; rowChanged tells the row when
  // the text arrives.
  if (text == _texts.constEnd()) _loadWords(path);
  return RecordingWords::of(path, text == _texts.constEnd() ? std::nullopt : *text, _transcripts);
}

QCoro::Task<void> RecordingsLibrary::read() {
  QPointer<RecordingsLibrary> self(this);
  const TranscriptShelf* shelf = &_transcripts.shelf();
  // The count of word changes before the listing, used to spot changes while the worker runs.
  const quint64 changesBefore = _wordsChanges;
  Listing listing;
  try {
    // The worker gets its own copy of the cached texts, so it skips known paths without touching
    // this object.
    const auto list = [folder = folderPath(), shelf, known = _texts] {
      Listing found{listRecordings(folder), {}};
      // Only the first kWordsWithListing files, 24, are prefetched; the rest wait for wordsFor.
      for (qsizetype i = 0; i < found.files.size() && i < kWordsWithListing; ++i) {
        const QString& path = found.files[i].path;
        if (!known.contains(path)) found.words.insert(path, shelf->read(path));
      }
      return found;
    };
    listing = co_await onWorker(list);
  } catch (const std::exception& failure) {
    const QString error = QString::fromUtf8(failure.what());
    debugLog(QStringLiteral("recordings not read"), error);
    // The failure is logged even when this object has gone. Otherwise the old file list stays and
    // the error is set beside it.
    if (!self) co_return;
    _loading = false;
    _error = QStringLiteral("Your recordings could not be read: ") + error;
    emit listChanged();
    co_return;
  }
  if (!self) co_return;
  QStringList files;
  QHash<QString, Entry> entries;
  files.reserve(listing.files.size());
  for (const RecordingFile& file : std::as_const(listing.files)) {
    files << file.path;
    entries.insert(file.path, {file.modified, file.size});
  }
  _files = std::move(files);
  _entries = std::move(entries);
  // Words that changed during the listing may be old there: they are read again when shown.
  if (_wordsChanges == changesBefore) {
    for (auto it = listing.words.cbegin(); it != listing.words.cend(); ++it) {
      // A lazy read already under way wins over the prefetch for its path and inserts its own
      // text.
      if (!_textsReading.contains(it.key())) _texts.insert(it.key(), it.value());
    }
  }
  _loading = false;
  // A read that works again shows the list again.
  _error.reset();
  emit listChanged();
  // Lengths are measured without waiting; each result reaches its row through rowChanged.
  startDetached(_lengths.measure(_files), QStringLiteral("recording lengths"));
}

QCoro::Task<QString> RecordingsLibrary::keep(QString source, QString name, QString extension) {
  QPointer<RecordingsLibrary> self(this);
  const QString kept = co_await _storage.keep(std::move(source), std::move(name), std::move(extension));
  // The kept name is returned even when this object has gone and no re-read happened.
  if (self) co_await read();
  co_return kept;
}

QCoro::Task<RenameOutcome> RecordingsLibrary::renameFile(QString file, QString newName) {
  QPointer<RecordingsLibrary> self(this);
  const RenameOutcome outcome = co_await _storage.renameFile(file, std::move(newName));
  // A refused rename, or this object gone, returns the outcome with nothing else changed.
  if (!self || !outcome.renamedTo) co_return outcome;
  _lengths.moved(file, *outcome.renamedTo);
  // Its words moved along: read again under the new name.
  _texts.remove(file);
  // Both names leave the cache, so the next wordsFor reads under the new name.
  _texts.remove(*outcome.renamedTo);
  // The row is the same recording under its new name, in its place, until the re-read.
  if (const qsizetype row = _files.indexOf(file); row >= 0) {
    _files[row] = *outcome.renamedTo;
    // The entry moves with the row, so its details still show until read() replaces them.
    _entries.insert(*outcome.renamedTo, _entries.take(file));
  }
  emit renamed(file, *outcome.renamedTo);
  // The editor's files follow the rename before the re-read.
  co_await _editorFiles.moved(file, *outcome.renamedTo);
  if (self) co_await read();
  co_return outcome;
}

QCoro::Task<void> RecordingsLibrary::remove(QString file) {
  QPointer<RecordingsLibrary> self(this);
  co_await _storage.remove(file);
  if (!self) co_return;
  _texts.remove(file);
  co_await _editorFiles.removed(file);
  if (self) co_await read();
}

QCoro::Task<std::optional<TrashedRecording>> RecordingsLibrary::trash(QString file) {
  QPointer<RecordingsLibrary> self(this);
  const std::optional<TrashedRecording> trashed = co_await _storage.trash(file);
  if (!self || !trashed) co_return trashed;
  _texts.remove(file);
  // Kept under the name it has in the trash, where no recording of the list can meet it.
  co_await _editorFiles.moved(file, trashed->inTrash);
  if (self) co_await read();
  co_return trashed;
}

QCoro::Task<QString> RecordingsLibrary::restore(TrashedRecording trashed) {
  QPointer<RecordingsLibrary> self(this);
  const QString path = co_await _storage.restore(trashed);
  if (!self) co_return path;
  // The restored path may be a new free name, so any text cached under it is dropped.
  _texts.remove(path);
  co_await _editorFiles.moved(trashed.inTrash, path);
  if (self) co_await read();
  co_return path;
}

void RecordingsLibrary::letGoOfTrashed(const TrashedRecording& trashed) {
  // Not awaited: the editor files are removed in the background.
  startDetached(_editorFiles.removed(trashed.inTrash), QStringLiteral("editor files"));
}

void RecordingsLibrary::transcribe(const QString& path) { _transcripts.queue({path}); }

QCoro::Task<void> RecordingsLibrary::saveWords(QString path, QString text) {
  co_await _transcripts.save(std::move(path), std::move(text));
}

void RecordingsLibrary::_loadWords(const QString& path) {
  // A path with a read under way starts no second one.
  if (_textsReading.contains(path)) return;
  // Each read gets a new token. _forgetWords removes the entry, so a read holding token 3 then
  // finds 0 and drops its text.
  const quint64 token = ++_readTokens;
  _textsReading.insert(path, token);
  auto load = [](QPointer<RecordingsLibrary> self, const TranscriptShelf* shelf, QString path,
                 quint64 token) -> QCoro::Task<> {
    const auto read = [shelf, path] { return shelf->read(path); };
    const std::optional<QString> text = co_await onWorker(read);
    // Words that changed while they were read may be old: a later read brings the new ones.
    if (!self || self->_textsReading.value(path) != token) co_return;
    self->_textsReading.remove(path);
    self->_texts.insert(path, text);
    emit self->rowChanged(path);
  };
  // Started from the event loop, never inside the caller: a read that ends at once would
  // otherwise redraw the row while the row is still being drawn from the words without it.
  QTimer::singleShot(0, this, [this, load, path, token] {
    startDetached(load(this, &_transcripts.shelf(), path, token), QStringLiteral("recording transcript read"));
  });
}

void RecordingsLibrary::_forgetWords(const QString& path) {
  // Raising the count makes a read() in flight skip its prefetched texts.
  ++_wordsChanges;
  _texts.remove(path);
  // Removing the token drops any lazy read under way for this path.
  _textsReading.remove(path);
  emit rowChanged(path);
}

void RecordingsLibrary::_followQueue() {
  const std::optional<QString> now = _transcripts.current().value();
  // An unchanged current recording redraws nothing; otherwise both the row it left and the row it
  // reached are told.
  if (now == _running) return;
  const std::optional<QString> before = std::exchange(_running, now);
  if (before) emit rowChanged(*before);
  if (now) emit rowChanged(*now);
}
