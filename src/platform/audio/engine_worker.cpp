/*
 * Runs voices on their own thread. EngineThread owns a QThread and an EngineWorker moved onto it,
 * and queues each request as a lambda onto the worker. The worker keeps voices by handle, and a
 * request for an unknown handle does nothing. When a voice ends or fails to start, the worker
 * emits voiceEnded, which listeners receive queued through _home. stop() returns a QFuture from
 * callOnWorker.
 */
#include "platform/audio/engine_worker.h"

#include "platform/audio/audio_error.h"
#include "platform/audio/voice.h"
#include "platform/audio/worker_call.h"

#include <QMediaDevices>
#include <QThread>

EngineWorker::EngineWorker(std::shared_ptr<const PlaybackClock> clock) : _clock(std::move(clock)) {}
EngineWorker::~EngineWorker() = default;

void EngineWorker::play(quint32 voice, QString path, QAudioDevice device, ChainSettings settings, bool paused,
                        std::shared_ptr<VoiceStatus> status) {
  try {
    auto made = std::make_unique<Voice>(path, device, settings, paused, status, _clock);
    connect(made.get(), &Voice::ended, this, [this, voice](const QString& error) {
      // Deleting the voice inside its own signal is not safe; let the signal return first.
      auto found = _voices.find(voice);
      if (found != _voices.end()) {
        found->second.release()->deleteLater();
        _voices.erase(found);
      }
      emit voiceEnded(voice, error);
    });
    _voices[voice] = std::move(made);
  } catch (const AudioError& error) {
    // A voice that failed to start never enters the map. Marking its shared status ended shows the
    // caller it is gone, and voiceEnded still carries the error.
    status->ended.store(true);
    emit voiceEnded(voice, error.message());
  }
}

// Erasing destroys the voice at once; a handle not in the map, because it already ended or never
// started, changes nothing.
void EngineWorker::stop(quint32 voice) { _voices.erase(voice); }

void EngineWorker::setPaused(quint32 voice, bool paused) {
  if (Voice* found = find(voice)) found->setPaused(paused);
}

void EngineWorker::seek(quint32 voice, double seconds) {
  if (Voice* found = find(voice)) found->seek(seconds);
}

void EngineWorker::apply(quint32 voice, ChainSettings settings) {
  if (Voice* found = find(voice)) found->apply(settings);
}

Voice* EngineWorker::find(quint32 voice) const {
  auto found = _voices.find(voice);
  return found == _voices.end() ? nullptr : found->second.get();
}

EngineThread::EngineThread(std::shared_ptr<const PlaybackClock> clock) {
  _thread = new QThread;
  _thread->setObjectName(QStringLiteral("audio engine"));
  _worker = new EngineWorker(std::move(clock));
  _worker->moveToThread(_thread);
  _thread->start();
}

EngineThread::~EngineThread() {
  EngineWorker* worker = _worker;
  QThread* thread = _thread;
  // Cutting the worker's connections to _home first keeps voiceEnded from reaching listeners while
  // the engine is torn down.
  worker->disconnect(&_home);
  // The worker and its voices are deleted on their own thread, with quit queued right after;
  // wait() blocks until that thread has finished.
  QMetaObject::invokeMethod(worker, [worker, thread] {
    delete worker;
    thread->quit();
  });
  thread->wait();
  delete thread;
}

void EngineThread::onVoiceEnded(VoiceEnded listener) {
  QObject::connect(_worker, &EngineWorker::voiceEnded, &_home, std::move(listener), Qt::QueuedConnection);
}

void EngineThread::play(quint32 voice, QString path, bool toDevice, ChainSettings settings, bool paused,
                        std::shared_ptr<VoiceStatus> status) {
  // The device is chosen here on the caller's thread; a default-constructed QAudioDevice is passed
  // when no output device is wanted.
  const QAudioDevice device = toDevice ? QMediaDevices::defaultAudioOutput() : QAudioDevice();
  EngineWorker* worker = _worker;
  QMetaObject::invokeMethod(worker, [worker, voice, path = std::move(path), device, settings, paused,
                                     status = std::move(status)] {
    worker->play(voice, path, device, settings, paused, status);
  });
}

void EngineThread::apply(quint32 voice, ChainSettings settings) {
  EngineWorker* worker = _worker;
  QMetaObject::invokeMethod(worker, [worker, voice, settings] { worker->apply(voice, settings); });
}

void EngineThread::seek(quint32 voice, double seconds, quint64 ticket, std::shared_ptr<VoiceStatus> status) {
  EngineWorker* worker = _worker;
  QMetaObject::invokeMethod(worker, [worker, voice, seconds, ticket, status = std::move(status)] {
    worker->seek(voice, seconds);
    // The ticket is stored only after the seek has run, so the caller can tell when the status
    // reflects its own seek rather than an earlier one.
    status->seeksTaken.store(ticket);
  });
}

void EngineThread::setPaused(quint32 voice, bool paused) {
  EngineWorker* worker = _worker;
  QMetaObject::invokeMethod(worker, [worker, voice, paused] { worker->setPaused(voice, paused); });
}

QFuture<void> EngineThread::stop(quint32 voice) {
  EngineWorker* worker = _worker;
  return callOnWorker(worker, [worker, voice] { worker->stop(voice); });
}
