/*
 * Runs background transcription as a single queue. queue and follow append paths to _pending and
 * start _run without waiting for it. _run takes one path at a time: it checks on a worker that the
 * file is still there, then calls _writeDown. _writeDown picks either a full transcription or
 * carried words merged with new stretches, stores the result on the shelf, and publishes current,
 * progress and changes. save and deleted act on the shelf directly. After every await the QPointer
 * self is checked, because the object may be gone when a coroutine resumes.
 */
#include "chunked_transcriber/recording_transcripts.h"

#include "base/debug_log.h"
#include "base/detached.h"
#include "base/on_worker.h"
#include "chunked_transcriber/chunked_transcriber.h"
#include "media/edited_words.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

// Delegates to the full constructor, supplying ChunkedTranscriber::constant().transcribeStretches
// as the stretch writer.
RecordingTranscripts::RecordingTranscripts(Transcribe transcribe, const TranscriptShelf& shelf, QObject* parent)
    : RecordingTranscripts(
          std::move(transcribe),
          [](QString path, QList<PieceTime> stretches, PercentCallback onProgress) {
            return ChunkedTranscriber::constant().transcribeStretches(std::move(path), std::move(stretches),
                                                                      std::move(onProgress));
          },
          shelf, parent) {}

RecordingTranscripts::RecordingTranscripts(Transcribe transcribe, WriteStretches writeStretches,
                                           const TranscriptShelf& shelf, QObject* parent)
    : QObject(parent), _transcribe(std::move(transcribe)), _writeStretches(std::move(writeStretches)), _shelf(shelf) {}

RecordingTranscripts& RecordingTranscripts::instance() {
  // Allocated once and never freed, so the reference returned stays valid for the rest of the
  // process.
  static auto* transcripts = new RecordingTranscripts([](QString path, bool fresh, PercentCallback onProgress) {
    return ChunkedTranscriber::constant().transcribeWithTimes(std::move(path), fresh, std::move(onProgress));
  });
  return *transcripts;
}

void RecordingTranscripts::queue(const QStringList& paths) {
  for (const QString& path : paths) {
    // Duplicates within one call are skipped too: after the first append, queued() is true for
    // that path, so queue({"a", "a"}) appends "a" once.
    if (queued(path)) continue;
    _failed.remove(path);
    // Marks the path to start over; _writeDown consumes the mark. Paths arriving through follow
    // never get it.
    _startOver.insert(path);
    _pending.append(path);
    emit stateChanged(path);
  }
  // Called on every queue. If a run is already going, this new one returns at once because
  // _running is set, and the running loop picks up the new paths when it next checks _pending.
  startDetached(_run(), QStringLiteral("transcription queue"));
}

void RecordingTranscripts::follow(const QString& path, QList<TimedWords> carried, QList<PieceTime> toWriteDown) {
  // An already queued path keeps its earlier job, and the carried words given here are dropped.
  if (queued(path)) return;
  _carried.insert(path, Carried{std::move(carried), std::move(toWriteDown)});
  _failed.remove(path);
  _pending.append(path);
  emit stateChanged(path);
  startDetached(_run(), QStringLiteral("transcription queue"));
}

QCoro::Task<void> RecordingTranscripts::save(QString path, QString text) {
  QPointer<RecordingTranscripts> self(this);
  // The stretches the edit left as they were keep their times.
  const auto keepTimes = [shelf = &_shelf, path, text]() -> std::optional<QList<TimedWords>> {
    const std::optional<QList<TimedWords>> before = shelf->readWords(path);
    if (!before) return std::nullopt;
    return EditedWords::keepTimes(*before, text);
  };
  std::optional<QList<TimedWords>> words = co_await onWorker(keepTimes);
  if (!self) co_return;
  co_await _shelf.write(path, std::move(text), std::move(words));
  if (!self) co_return;
  // Bumped only after the write succeeded; a throwing write skips this and reaches the caller.
  _changes.set(_changes.value() + 1);
  emit wordsChanged(path);
}

QCoro::Task<void> RecordingTranscripts::deleted(QString path) {
  QPointer<RecordingTranscripts> self(this);
  // Clearing _taking lets _run see, once its existence check resumes, that the path was deleted
  // meanwhile.
  if (_taking == path) _taking.reset();
  _carried.remove(path);
  // A path already being written down stays current; the _stillThere check in _writeDown then
  // keeps its transcript from being stored.
  if (_pending.removeAll(path) > 0) emit stateChanged(path);
  co_await _shelf.deleted(path);
  if (self) emit wordsChanged(path);
}

bool RecordingTranscripts::queued(const QString& path) const {
  return _current.value() == path || _pending.contains(path) || _taking == path;
}

bool RecordingTranscripts::failed(const QString& path) const { return _failed.contains(path); }

QCoro::Task<void> RecordingTranscripts::_run() {
  // Only one runner loops at a time; later calls return at once and rely on the live loop.
  if (_running) co_return;
  _running = true;
  QPointer<RecordingTranscripts> self(this);
  // Cleared however the loop ends, also by an unexpected failure, which goes on to the log.
  const auto stopped = qScopeGuard([self] {
    if (self) self->_running = false;
  });
  // _pending is checked on each pass, so paths queued while a recording was being written down are
  // also taken.
  while (!_pending.isEmpty()) {
    const QString path = _pending.takeFirst();
    // Still queued while its file is looked for, so a second tap does not queue it twice.
    _taking = path;
    const bool there = co_await _stillThere(path);
    if (!self) co_return;
    // deleted() resets _taking during the await, so an empty _taking here means the path was
    // removed.
    const bool forgotten = !_taking;  // deleted while its file was looked for
    _taking.reset();
    // Deleted or renamed while it waited: nothing to publish.
    if (!there || forgotten) continue;
    co_await _writeDown(path);
    if (!self) co_return;
  }
}

QCoro::Task<void> RecordingTranscripts::_writeDown(QString path) {
  _progress.set(0);
  _current.set(path);
  emit stateChanged(path);
  // QSet::remove answers whether the mark was there, so fresh is true only for paths that came
  // through queue.
  const bool fresh = _startOver.remove(path);
  // take removes the entry, so the carried words are used by this attempt only.
  const std::optional<Carried> carried = _carried.contains(path) ? std::optional(_carried.take(path)) : std::nullopt;
  QPointer<RecordingTranscripts> self(this);
  bool stored = false;
  // Named here: g++ 12 destroys a temporary built inside co_await twice.
  PercentCallback onProgress = [this](int percent) { _progress.set(percent); };
  try {
    Transcript transcript;
    if (carried)
      transcript = co_await _followed(path, *carried, onProgress);
    else
      transcript = co_await _transcribe(path, fresh, onProgress);
    // A recording deleted while it was written down keeps no transcript.
    if (self && co_await _stillThere(path) && self) {
      co_await _shelf.write(path, std::move(transcript.text), std::move(transcript.words));
      stored = true;
    }
  } catch (const std::exception& error) {
    // Only std::exception is caught here. The error text is kept in _failed for failureOf, and
    // stored stays false, so wordsChanged is not sent.
    debugLog(QStringLiteral("recording transcript ") + path, error);
    if (self) _failed.insert(path, QString::fromUtf8(error.what()));
  }
  if (!self) co_return;
  // Reached after success and after failure alike, so changes is bumped and stateChanged sent in
  // both cases.
  _current.set(std::nullopt);
  _changes.set(_changes.value() + 1);
  emit stateChanged(path);
  if (stored) emit wordsChanged(path);
}

QCoro::Task<bool> RecordingTranscripts::_stillThere(QString path) const {
  const TranscriptShelf* shelf = &_shelf;
  // Copies the shelf pointer and path into the lambda so the blocking exists() runs on a worker.
  const auto look = [shelf, path] { return shelf->exists(path); };
  co_return co_await onWorker(look);
}

QCoro::Task<Transcript> RecordingTranscripts::_followed(QString path, Carried carried, PercentCallback onProgress) {
  QList<TimedWords> words = std::move(carried.words);
  try {
    words.append(co_await _writeStretches(path, std::move(carried.toWriteDown), std::move(onProgress)));
  } catch (const std::exception& error) {
    // The words that came along are the user's transcript all the same: without them the
    // edited recording would have none until it is written down whole.
    if (words.isEmpty()) throw;
    debugLog(QStringLiteral("recording transcript ") + path + QStringLiteral(" (changed stretches left out)"), error);
  }
  // Carried words and newly written stretches interleave in time. For example, carried pieces at 0
  // and 60000 ms with a new stretch at 30000 ms end up ordered 0, 30000, 60000; pieces with equal
  // starts keep carried ones first.
  std::stable_sort(words.begin(), words.end(),
                   [](const TimedWords& a, const TimedWords& b) { return a.start() < b.start(); });
  co_return ChunkedTranscriber::transcriptOf(std::move(words));
}
