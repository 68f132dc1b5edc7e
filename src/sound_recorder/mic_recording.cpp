/*
 * Drives one MicRecorder for a single take. start begins the optional live transcript, then locks
 * the take's file, then starts the recorder, and only after that feeds level readings into _level.
 * stop and cancel each take effect once through _ended, and both end in _release, which frees the
 * recorder once and unlocks the file. Failures in stopping, cancelling or releasing are logged and
 * swallowed, while a failed lock or recorder start throws to the caller.
 */
#include "sound_recorder/mic_recording.h"

#include "base/debug_log.h"
#include "base/state_error.h"
#include "base/time_limit.h"
#include "chunked_transcriber/live_recording_transcript.h"

#include <QPointer>
#include <QUrl>

#include <exception>

MicRecording::MicRecording(std::shared_ptr<LiveRecordingTranscript> transcript, std::unique_ptr<MicRecorder> recorder,
                           QObject* parent)
    : QObject(parent),
      _transcript(std::move(transcript)),
      _recorder(recorder ? std::move(recorder) : platformMicRecorder()) {
  // The system's reason only goes to the log; listeners get the cause.
  connect(_recorder.get(), &MicRecorder::interrupted, this, [this](const QString& reason, CaptureEnd cause) {
    debugLog(QStringLiteral("recording interrupted"), reason);
    emit interrupted(cause);
  });
}

// _released makes this a no-op after stop or cancel has already released.
MicRecording::~MicRecording() { _release(); }

QCoro::Task<bool> MicRecording::hasPermission() { return _recorder->hasPermission(); }

QCoro::Task<bool> MicRecording::_beginTranscript() {
  if (!_transcript) co_return false;
  // The local copy keeps the transcript alive across the await.
  std::shared_ptr<LiveRecordingTranscript> transcript = _transcript;
  try {
    co_return co_await withinTime(transcript->begin(), kTranscriptLimit);
  } catch (const std::exception& error) {
    // A transcript that hangs or fails never keeps the recording from starting.
    debugLog(QStringLiteral("recording tap"), error);
  }
  // Reached only after a failure, so the half-begun transcript is dropped.
  transcript->cancel();
  co_return false;
}

QCoro::Task<> MicRecording::start(QString path) {
  QPointer<MicRecording> self(this);
  // Without a device recogniser the transcript never begins, so the file is always ours.
  co_await _beginTranscript();
  if (!self) co_return;
  auto lock = std::make_unique<TakeLock>(path);
  // The throw comes before the recorder starts, so a file locked elsewhere is never written.
  if (!lock->tryLock()) throw StateError(QStringLiteral("The recording's file could not be locked."));
  _lock = std::move(lock);
  co_await _recorder->start(path, RecordConfig::aacLc());
  // A stop or cancel during the start leaves the level never subscribed.
  if (!self || _ended) co_return;
  _levelSubscription = connect(_recorder.get(), &MicRecorder::levelChanged, this, [this](double db) {
    if (db > kSilentDb) _heardSound = true;
    _level.set(db);
  });
}

QCoro::Task<> MicRecording::pause() { return _recorder->pause(); }

QCoro::Task<> MicRecording::resume() { return _recorder->resume(); }

QCoro::Task<std::optional<QString>> MicRecording::stop() {
  // A second stop, or a stop after cancel, hands over nothing.
  if (_ended) co_return std::nullopt;
  _ended = true;
  QPointer<MicRecording> self(this);
  std::optional<QString> path;
  try {
    path = co_await _recorder->stop();
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("recording stop"), error);
  }
  if (path && path->startsWith(QStringLiteral("file://"))) path = QUrl(*path).toLocalFile();
  if (self) _release();
  co_return path;
}

QCoro::Task<> MicRecording::cancel() {
  if (_ended) co_return;
  _ended = true;
  QPointer<MicRecording> self(this);
  try {
    co_await _recorder->cancel();
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("recording cancel"), error);
  }
  if (self) _release();
}

void MicRecording::_release() {
  if (_released) return;
  _released = true;
  disconnect(_levelSubscription);
  try {
    _recorder->release();
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("recording dispose"), error);
  }
  // The file is whole (or gone) now: recovery may take what is left of it.
  if (_lock) _lock->unlock();
}
