#include "chunked_transcriber/recording_transcripts.h"

#include "base/debug_log.h"
#include "base/detached.h"
#include "chunked_transcriber/chunked_transcriber.h"

#include <QPointer>
#include <QScopeGuard>

#include <exception>

RecordingTranscripts::RecordingTranscripts(Transcribe transcribe, const TranscriptShelf& shelf, QObject* parent)
    : QObject(parent), _transcribe(std::move(transcribe)), _shelf(shelf) {}

RecordingTranscripts& RecordingTranscripts::instance() {
  static auto* transcripts = new RecordingTranscripts([](QString path, bool fresh, PercentCallback onProgress) {
    return ChunkedTranscriber::constant().transcribe(std::move(path), fresh, std::move(onProgress));
  });
  return *transcripts;
}

void RecordingTranscripts::queue(const QStringList& paths) {
  for (const QString& path : paths) {
    if (queued(path)) continue;
    _failed.remove(path);
    _startOver.insert(path);
    _pending.append(path);
  }
  startDetached(_run(), QStringLiteral("transcription queue"));
}

QCoro::Task<void> RecordingTranscripts::save(QString path, QString text) {
  QPointer<RecordingTranscripts> self(this);
  co_await _shelf.write(path, std::move(text));
  if (self) _changes.set(_changes.value() + 1);
}

QCoro::Task<void> RecordingTranscripts::deleted(QString path) {
  _pending.removeAll(path);
  co_await _shelf.deleted(std::move(path));
}

bool RecordingTranscripts::queued(const QString& path) const {
  return _current.value() == path || _pending.contains(path);
}

bool RecordingTranscripts::failed(const QString& path) const { return _failed.contains(path); }

QCoro::Task<void> RecordingTranscripts::_run() {
  if (_running) co_return;
  _running = true;
  // Cleared however the loop ends, also by an unexpected failure, which goes on to the log.
  const auto stopped = qScopeGuard([this] { _running = false; });
  while (!_pending.isEmpty()) {
    const QString path = _pending.takeFirst();
    // Deleted or renamed while it waited: nothing to publish.
    if (!_shelf.exists(path)) continue;
    co_await _writeDown(path);
  }
}

QCoro::Task<void> RecordingTranscripts::_writeDown(QString path) {
  _current.set(path);
  _progress.set(0);
  const bool fresh = _startOver.remove(path);
  try {
    const QString text = co_await _transcribe(path, fresh, [this](int percent) { _progress.set(percent); });
    // A recording deleted while it was written down keeps no transcript.
    if (_shelf.exists(path)) co_await _shelf.write(path, text);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("recording transcript ") + path, error);
    _failed.insert(path);
  }
  _current.set(std::nullopt);
  _changes.set(_changes.value() + 1);
}
