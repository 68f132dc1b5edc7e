#include "platform/audio/voice_output.h"

#include <QAudioSink>

#include <vector>

namespace {
constexpr int kDeviceBufferUs = 150'000;
constexpr int kClockIntervalMs = 10;
}  // namespace

// The sink reads from this in pull mode; every read goes to the voice.
class DeviceOutput::PullDevice final : public QIODevice {
public:
  explicit PullDevice(Pull& pull) : _pull(pull) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }

protected:
  qint64 readData(char* data, qint64 maxBytes) override { return _pull(data, maxBytes); }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  Pull& _pull;
};

DeviceOutput::DeviceOutput(const QAudioDevice& device, QAudioFormat format, Pull pull)
    : VoiceOutput(format, std::move(pull)), _device(device) {}

DeviceOutput::~DeviceOutput() {
  if (_sink) {
    _sink->disconnect(this);
    _sink->stop();
  }
}

void DeviceOutput::start() {
  _io = std::make_unique<PullDevice>(_pull);
  _sink = std::make_unique<QAudioSink>(_device, _format);
  // A short buffer keeps positions close to what is heard and seeks quick.
  _sink->setBufferSize(_format.bytesForDuration(kDeviceBufferUs));
  connect(_sink.get(), &QAudioSink::stateChanged, this, &DeviceOutput::onStateChanged);
  _sink->start(_io.get());
  if (_paused) _sink->suspend();
  if (_sink->error() != QAudio::NoError) emit failed();
}

void DeviceOutput::setPaused(bool paused) {
  if (paused == _paused) return;
  _paused = paused;
  if (!_sink) return;
  if (paused) {
    _sink->suspend();
  } else {
    _sink->resume();
  }
}

void DeviceOutput::flush() {
  if (!_sink) return;
  _sink->disconnect(this);
  _sink->stop();
  _sink.reset();
  start();
}

double DeviceOutput::bufferedSeconds() const {
  if (!_sink || _sink->state() == QAudio::StoppedState) return 0;
  const qint64 queued = qMax<qsizetype>(0, _sink->bufferSize() - _sink->bytesFree());
  return _format.durationForBytes(qint32(queued)) / 1e6;
}

void DeviceOutput::onStateChanged() {
  if (!_sink) return;
  const QAudio::Error error = _sink->error();
  if (_sink->state() == QAudio::StoppedState && error != QAudio::NoError && error != QAudio::UnderrunError)
    emit failed();
}

NullOutput::NullOutput(QAudioFormat format, Pull pull, std::shared_ptr<const PlaybackClock> clock)
    : VoiceOutput(format, std::move(pull)), _clock(std::move(clock)) {
  _ticker.setInterval(kClockIntervalMs);
  _ticker.setTimerType(Qt::PreciseTimer);
  connect(&_ticker, &QTimer::timeout, this, &NullOutput::consume);
}

void NullOutput::start() {
  if (_paused) return;
  _consumedBefore = _consumedBytes;
  _startedNs = _clock->nowNs();
  _ticker.start();
}

void NullOutput::setPaused(bool paused) {
  if (paused == _paused) return;
  if (paused) consume();
  _paused = paused;
  if (paused) {
    _ticker.stop();
  } else {
    start();
  }
}

void NullOutput::consume() {
  // Before its first start (a voice made paused) the clock has no time to measure.
  if (_startedNs < 0) return;
  // Whole frames the clock says have been "played" since it started.
  const qint64 frames = (_clock->nowNs() - _startedNs) * _format.sampleRate() / 1'000'000'000;
  const qint64 due = _consumedBefore + frames * _format.bytesPerFrame();
  qint64 wanted = due - _consumedBytes;
  wanted -= wanted % _format.bytesPerFrame();
  std::vector<char> scratch(size_t(qMin<qint64>(wanted, 1 << 16)));
  while (wanted > 0) {
    const qint64 got = _pull(scratch.data(), qMin<qint64>(wanted, qint64(scratch.size())));
    if (got <= 0) {
      // Nothing to play right now: the clock does not run ahead of the sound.
      _consumedBytes = due;
      return;
    }
    _consumedBytes += got;
    wanted -= got;
  }
}
