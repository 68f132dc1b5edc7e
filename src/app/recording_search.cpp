/*
 * Keeps a word index of recording names and transcripts in step with the library, and answers
 * searches from the index alone. Construction connects to the library's list, rename and words
 * signals and follows the current list at once. Each path to read gets a fresh ticket in _wanted
 * and a place in _toRead. _readNext sends at most kBatch paths to _readBatch, which reads them on
 * a worker and keeps only words whose ticket is still the latest. It then asks for the next batch,
 * so one batch runs at a time.
 */
#include "app/recording_search.h"

#include "app/recordings_library.h"
#include "app/search_words.h"
#include "base/detached.h"
#include "base/on_worker.h"
#include "chunked_transcriber/recording_transcripts.h"

#include <QPointer>

#include <optional>
#include <utility>

namespace {
// One transcript's distinct words, passed from the worker back to the window's thread; empty when
// no transcript is stored.
struct ReadWords {
  QString path;
  QStringList words;
};
}  // namespace

RecordingSearch::RecordingSearch(RecordingsLibrary& library, QObject* parent) : QObject(parent), _library(library) {
  connect(&library, &RecordingsLibrary::listChanged, this, &RecordingSearch::_followList);
  connect(&library, &RecordingsLibrary::renamed, this, &RecordingSearch::_renamed);
  connect(&library.transcripts(), &RecordingTranscripts::wordsChanged, this, &RecordingSearch::_wordsChanged);
  _followList();
}

QStringList RecordingSearch::filter(const QStringList& files, const QString& query) const {
  return _index.filter(files, SearchWords::split(query));
}

// The library's list is the truth: paths leave or join the index to match it.
void RecordingSearch::_followList() {
  const QStringList& files = _library.files();
  const QSet<QString> listed(files.begin(), files.end());
  bool changes = false;
  // Paths no longer listed leave the index, the read queue and _wanted; erasing through the
  // iterator keeps the loop valid.
  for (auto it = _wanted.begin(); it != _wanted.end();) {
    if (listed.contains(it.key())) {
      ++it;
      continue;
    }
    _index.remove(it.key());
    _toRead.removeAll(it.key());
    it = _wanted.erase(it);
    changes = true;
  }
  // Newly listed paths get their name words at once and a transcript read queued. Paths already in
  // _wanted keep their state, so an unchanged list emits nothing.
  for (const QString& path : files) {
    if (_wanted.contains(path)) continue;
    _putName(path);
    _toReadAgain(path);
    changes = true;
  }
  if (changes) emit changed();
  _readNext();
}

void RecordingSearch::_renamed(const QString& from, const QString& to) {
  if (!_wanted.contains(from)) return;
  _index.rename(from, to);
  _wanted.remove(from);
  _toRead.removeAll(from);
  _putName(to);
  // Its transcript moved along with it; a read of the old name may have found nothing.
  _toReadAgain(to);
  emit changed();
  _readNext();
}

void RecordingSearch::_wordsChanged(const QString& path) {
  if (!_wanted.contains(path)) return;
  _toReadAgain(path);
  _readNext();
}

void RecordingSearch::_putName(const QString& path) {
  _index.put(path, SearchIndex::Part::name, SearchWords::distinct(RecordingsLibrary::nameOf(path)));
}

void RecordingSearch::_toReadAgain(const QString& path) {
  // Each call raises the ticket, so a read already under way for this path is dropped when it
  // returns: a read started at ticket 5 finds 6. The path is queued only once however often this
  // runs.
  _wanted.insert(path, ++_tickets);
  if (!_toRead.contains(path)) _toRead << path;
}

void RecordingSearch::_readNext() {
  // One batch at a time: the end of each batch calls this again, so 20 queued paths go as 8, 8 and
  // 4.
  if (_batchRunning || _toRead.isEmpty()) return;
  _batchRunning = true;
  const QStringList batch = _toRead.mid(0, kBatch);
  _toRead.remove(0, batch.size());
  startDetached(_readBatch(this, batch), QStringLiteral("recording search"));
}

QCoro::Task<void> RecordingSearch::_readBatch(QPointer<RecordingSearch> self, QStringList paths) {
  QHash<QString, quint64> tickets;
  // Tickets are taken before the worker starts, so they can be compared when the words come back.
  for (const QString& path : paths) tickets.insert(path, self->_wanted.value(path));
  const auto read = [shelf = &self->_library.transcripts().shelf(), paths] {
    QList<ReadWords> found;
    for (const QString& path : paths) {
      const std::optional<QString> text = shelf->read(path);
      found << ReadWords{path, text ? SearchWords::distinct(*text) : QStringList()};
    }
    return found;
  };
  QList<ReadWords> found;
  try {
    found = co_await onWorker(read);
  } catch (...) {
    // The flag is cleared before the failure passes on, so a later change can start a new batch.
    if (self) self->_batchRunning = false;
    throw;
  }
  if (!self) co_return;
  self->_batchRunning = false;
  bool changes = false;
  for (const ReadWords& words : std::as_const(found)) {
    // Words that changed, or a recording renamed or gone, while they were read: the old
    // words are not kept (a newer read is on its way when there is one).
    if (self->_wanted.value(words.path) != tickets.value(words.path) || !self->_wanted.contains(words.path)) continue;
    self->_index.put(words.path, SearchIndex::Part::transcript, words.words);
    changes = true;
  }
  if (changes) emit self->changed();
  self->_readNext();
}
