#include "platform/audio/microphone_recorder.h"

#include "platform/audio/aac_file_writer.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/capture_worker.h"
#include "platform/audio/level_meter.h"
#include "platform/audio/worker_call.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

#include <qcoro/qcorofuture.h>

#include <utility>

namespace {
void checkConfig(const RecordConfig& config) {
  const bool rateTaken = config.encoder == AudioEncoder::aacLc
                             ? AacFileWriter::acceptsSampleRate(config.sampleRate)
                             : config.sampleRate >= 8000 && config.sampleRate <= 192000;
  if (!rateTaken || config.numChannels < 1 || config.numChannels > 2 ||
      (config.encoder == AudioEncoder::aacLc && config.bitRate <= 0))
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
  co_return !MicrophoneChoice::instance().source().deviceId.isEmpty();
}

QCoro::Task<> MicrophoneRecorder::start(QString path, RecordConfig config) {
  if (_state != State::idle) throw AudioError(QStringLiteral("This recorder has already been used."));
  checkConfig(config);
  _source = MicrophoneChoice::instance().source();
  QAudioDevice device;
  for (const QAudioDevice& input : QMediaDevices::audioInputs()) {
    if (input.id() == _source.deviceId) device = input;
  }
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
  if (_state != State::starting) {
    // Stopped, cancelled or released meanwhile: whoever did so ends what began.
    if (!error.isEmpty()) throw AudioError(error);
    co_return;
  }
  if (!error.isEmpty()) {
    _state = State::ended;
    shutDownThread();
    throw AudioError(error);
  }
  _state = State::recording;
  _levelTimer.start(kFirstLevelPollMs);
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

bool MicrophoneRecorder::hasCapture() const {
  return _state == State::starting || isRecording() || _state == State::interrupted;
}

QCoro::Task<std::optional<QString>> MicrophoneRecorder::stop() {
  if (!hasCapture()) co_return std::nullopt;
  const QString path = _path;
  const QString error = co_await endCapture();
  if (!error.isEmpty()) throw AudioError(error);
  if (!QFile::exists(path)) co_return std::nullopt;
  co_return path;
}

QCoro::Task<> MicrophoneRecorder::cancel() {
  if (!hasCapture()) co_return;
  const QString path = _path;
  co_await endCapture();
  // Also when the recorder went away meanwhile: a cancelled recording leaves no file.
  QFile::remove(path);
}

QCoro::Task<QString> MicrophoneRecorder::endCapture() {
  // The end is claimed at once, so a second stop or cancel finds nothing to end. While the
  // recorder starts, the worker is inside begin(): end() waits behind it in the worker's
  // queue, so a recording that starts meanwhile is ended as soon as it has.
  _state = State::ended;
  _levelTimer.stop();
  _level = kSilentDb;
  CaptureWorker* worker = _worker;
  if (!worker) co_return QString();
  QPointer<MicrophoneRecorder> self(this);
  const QString error = co_await callOnWorker(worker, [worker] { return worker->end(); });
  if (self) shutDownThread();
  co_return error;
}

void MicrophoneRecorder::release() {
  _levelTimer.stop();
  if (_state != State::idle) _state = State::ended;
  shutDownThread();
}

void MicrophoneRecorder::shutDownThread() {
  if (!_thread) return;
  CaptureWorker* worker = std::exchange(_worker, nullptr);
  QThread* thread = std::exchange(_thread, nullptr);
  // The worker owns the QAudioSource, which must be destroyed on its own thread; its
  // destructor closes the file if nothing has yet.
  connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  QMetaObject::invokeMethod(worker, [worker, thread] {
    delete worker;
    thread->quit();
  });
  // A device that hangs while it opens holds the thread inside begin(). The window does not
  // wait for it: the thread ends, and its object goes, whenever the device lets go.
  if (thread->wait(QDeadlineTimer(kThreadEndWaitMs))) delete thread;
}

void MicrophoneRecorder::readLevel() {
  if (_state != State::recording) return;
  double db = kSilentDb;
  if (!_meter->take(db)) return;
  if (_levelTimer.interval() != kLevelIntervalMs) _levelTimer.setInterval(kLevelIntervalMs);
  _level = db;
  emit levelChanged(db);
}

void MicrophoneRecorder::onInterrupted(const QString& reason, CaptureEnd cause) {
  if (!isRecording()) return;
  _state = State::interrupted;
  _levelTimer.stop();
  _level = kSilentDb;
  emit levelChanged(_level);
  emit interrupted(reason, cause);
}
