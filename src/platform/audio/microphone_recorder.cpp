#include "platform/audio/microphone_recorder.h"

#include "platform/audio/audio_error.h"
#include "platform/audio/capture_worker.h"
#include "platform/audio/level_meter.h"
#include "platform/audio/worker_call.h"

#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

#include <qcoro/qcorofuture.h>

namespace {
void checkConfig(const RecordConfig& config) {
  if (config.sampleRate < 8000 || config.sampleRate > 192000 || config.numChannels < 1 ||
      config.numChannels > 2 || (config.encoder == AudioEncoder::aacLc && config.bitRate <= 0))
    throw AudioError(QStringLiteral("This recording format is not supported."));
}
}  // namespace

MicrophoneRecorder::MicrophoneRecorder(QObject* parent)
    : QObject(parent), _meter(std::make_shared<LevelMeter>()) {
  _levelTimer.setInterval(kLevelIntervalMs);
  connect(&_levelTimer, &QTimer::timeout, this, &MicrophoneRecorder::readLevel);
}

MicrophoneRecorder::~MicrophoneRecorder() { release(); }

QCoro::Task<bool> MicrophoneRecorder::hasPermission() {
  co_return !QMediaDevices::defaultAudioInput().isNull();
}

QCoro::Task<> MicrophoneRecorder::start(QString path, RecordConfig config) {
  if (_state != State::idle) throw AudioError(QStringLiteral("This recorder has already been used."));
  checkConfig(config);
  const QAudioDevice device = QMediaDevices::defaultAudioInput();
  if (device.isNull()) throw AudioError(QStringLiteral("There is no microphone."));
  _state = State::starting;
  _path = path;
  _thread = new QThread;
  _thread->setObjectName(QStringLiteral("microphone"));
  _worker = new CaptureWorker(device, config, path, _meter);
  _worker->moveToThread(_thread);
  connect(_worker, &CaptureWorker::interrupted, this, &MicrophoneRecorder::onInterrupted);
  _thread->start();

  QPointer<MicrophoneRecorder> self(this);
  CaptureWorker* worker = _worker;
  const QString error = co_await callOnWorker(worker, [worker] { return worker->begin(); });
  if (!self) co_return;
  if (!error.isEmpty()) {
    shutDownThread();
    _state = State::ended;
    throw AudioError(error);
  }
  if (_state != State::starting) co_return;  // released meanwhile
  _state = State::recording;
  _levelTimer.start();
}

QCoro::Task<> MicrophoneRecorder::pause() {
  if (_state != State::recording) co_return;
  _state = State::paused;
  _level = kSilentDb;
  emit levelChanged(_level);
  CaptureWorker* worker = _worker;
  co_await callOnWorker(worker, [worker] { worker->setPaused(true); });
}

QCoro::Task<> MicrophoneRecorder::resume() {
  if (_state != State::paused) co_return;
  _state = State::recording;
  CaptureWorker* worker = _worker;
  co_await callOnWorker(worker, [worker] { worker->setPaused(false); });
}

QCoro::Task<std::optional<QString>> MicrophoneRecorder::stop() {
  const bool hadFile = isRecording() || _state == State::interrupted;
  if (!hadFile) co_return std::nullopt;
  QPointer<MicrophoneRecorder> self(this);
  const QString error = co_await endCapture();
  if (!self) co_return std::nullopt;
  if (!error.isEmpty()) throw AudioError(error);
  if (!QFile::exists(_path)) co_return std::nullopt;
  co_return QString(_path);  // a copy: co_return of a member would move it away
}

QCoro::Task<> MicrophoneRecorder::cancel() {
  const bool hadFile = isRecording() || _state == State::interrupted;
  if (!hadFile) co_return;
  QPointer<MicrophoneRecorder> self(this);
  co_await endCapture();
  if (!self) co_return;
  QFile::remove(_path);
}

QCoro::Task<QString> MicrophoneRecorder::endCapture() {
  _state = State::ended;
  _levelTimer.stop();
  _level = kSilentDb;
  QString error;
  if (_worker) {
    CaptureWorker* worker = _worker;
    QPointer<MicrophoneRecorder> self(this);
    error = co_await callOnWorker(worker, [worker] { return worker->end(); });
    if (!self) co_return error;
  }
  shutDownThread();
  co_return error;
}

void MicrophoneRecorder::release() {
  _levelTimer.stop();
  if (_state != State::idle) _state = State::ended;
  shutDownThread();
}

void MicrophoneRecorder::shutDownThread() {
  if (!_thread) return;
  CaptureWorker* worker = _worker;
  QThread* thread = _thread;
  _worker = nullptr;
  _thread = nullptr;
  // The worker owns the QAudioSource, which must be destroyed on its own thread; its
  // destructor closes the file if nothing has yet.
  QMetaObject::invokeMethod(worker, [worker, thread] {
    delete worker;
    thread->quit();
  });
  thread->wait();
  delete thread;
}

void MicrophoneRecorder::readLevel() {
  if (_state != State::recording) return;
  double db = kSilentDb;
  if (!_meter->take(db)) return;
  _level = db;
  emit levelChanged(db);
}

void MicrophoneRecorder::onInterrupted(const QString& reason) {
  if (!isRecording()) return;
  _state = State::interrupted;
  _levelTimer.stop();
  _level = kSilentDb;
  emit levelChanged(_level);
  emit interrupted(reason);
}
