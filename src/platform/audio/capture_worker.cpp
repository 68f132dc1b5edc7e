#include "platform/audio/capture_worker.h"

#include "platform/audio/audio_error.h"
#include "platform/audio/audio_file_writer.h"
#include "platform/audio/pcm_converter.h"

#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>

namespace {
constexpr int kPresenceCheckMs = 500;

QAudioFormat captureFormat(const QAudioDevice& device, const RecordConfig& config) {
  QAudioFormat wanted;
  wanted.setSampleFormat(QAudioFormat::Int16);
  wanted.setSampleRate(config.sampleRate);
  wanted.setChannelCount(config.numChannels);
  if (device.isFormatSupported(wanted)) return wanted;
  // The converter takes the device's own format to the file's.
  return device.preferredFormat();
}
}  // namespace

CaptureWorker::CaptureWorker(QAudioDevice device, RecordConfig config, QString path,
                             std::shared_ptr<LevelMeter> meter)
    : _device(std::move(device)), _config(config), _path(std::move(path)), _meter(std::move(meter)) {}

CaptureWorker::~CaptureWorker() { end(); }

QString CaptureWorker::begin() {
  try {
    const QAudioFormat format = captureFormat(_device, _config);
    _converter = std::make_unique<PcmConverter>(format, _config.sampleRate, _config.numChannels);
    _writer = openAudioFileWriter(_path, _config);
    _source = std::make_unique<QAudioSource>(_device, format);
    // Small reads keep the level lively and the file at most a fraction of a second behind.
    _source->setBufferSize(format.bytesForDuration(100'000));
    connect(_source.get(), &QAudioSource::stateChanged, this, &CaptureWorker::onStateChanged);
    _input = _source->start();
    if (!_input || _source->error() != QAudio::NoError)
      throw AudioError(QStringLiteral("Could not open the microphone \"") + _device.description() + QStringLiteral("\"."));
    connect(_input, &QIODevice::readyRead, this, &CaptureWorker::readAvailable);
    // PulseAudio quietly moves a stream whose source went away to another one, and Qt 6.4
    // does not signal the change, so the device list is looked at instead.
    _presence.setInterval(kPresenceCheckMs);
    connect(&_presence, &QTimer::timeout, this, &CaptureWorker::checkDevicePresent);
    _presence.start();
    return {};
  } catch (const AudioError& error) {
    _ended = true;
    _source.reset();
    // Only a file this start made is removed; a path it could not open is left as it was.
    if (_writer) {
      _writer.reset();
      QFile::remove(_path);
    }
    return error.message();
  }
}

void CaptureWorker::setPaused(bool paused) {
  // What was captured before this moment belongs to the side it was captured on.
  readAvailable();
  _paused = paused;
}

QString CaptureWorker::end() {
  if (_ended) return {};
  readAvailable();
  _ended = true;
  return finishFile();
}

QString CaptureWorker::finishFile() {
  _presence.stop();
  if (_source) {
    _source->disconnect(this);
    _source->stop();
    _source.reset();
  }
  _input = nullptr;
  if (!_writer) return {};
  try {
    _writer->finish();
    return {};
  } catch (const AudioError& error) {
    return error.message();
  }
}

void CaptureWorker::readAvailable() {
  if (_ended || !_input) return;
  const QByteArray bytes = _input->readAll();
  if (bytes.isEmpty() || _paused) return;
  try {
    _buffer.clear();
    const int frames = _converter->convert(bytes, _buffer);
    if (frames == 0) return;
    _meter->feed(_buffer.data(), qsizetype(_buffer.size()));
    _writer->write(_buffer.data(), frames);
  } catch (const DiskFullError& error) {
    interrupt(error.message(), CaptureEnd::diskFull);
  } catch (const AudioError& error) {
    interrupt(error.message(), CaptureEnd::failed);
  }
}

void CaptureWorker::onStateChanged() {
  if (_ended || !_source) return;
  if (_source->state() == QAudio::StoppedState && _source->error() != QAudio::NoError)
    interrupt(QStringLiteral("The microphone stopped delivering sound."), CaptureEnd::microphoneLost);
}

void CaptureWorker::checkDevicePresent() {
  if (_ended) return;
  for (const QAudioDevice& input : QMediaDevices::audioInputs())
    if (input.id() == _device.id()) return;
  interrupt(QStringLiteral("The microphone was disconnected."), CaptureEnd::microphoneLost);
}

void CaptureWorker::interrupt(const QString& reason, CaptureEnd cause) {
  if (_ended) return;
  _ended = true;
  const QString closing = finishFile();
  emit interrupted(closing.isEmpty() ? reason : reason + QLatin1Char(' ') + closing, cause);
}
