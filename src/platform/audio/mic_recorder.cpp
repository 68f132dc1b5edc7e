#include "platform/audio/mic_recorder.h"

#include "platform/media_module.h"

#include <QPointer>

namespace {
// The media layer's recorder, made once the layer is there: asking for the permission or a
// start waits for it (and fails with the layer's reason when it is missing). Before a start
// there is nothing to pause, stop or cancel.
class LayerMicRecorder : public MicRecorder {
public:
  QCoro::Task<bool> hasPermission() override {
    QPointer<LayerMicRecorder> self(this);
    co_await make();
    if (!self) co_return false;
    co_return co_await _recorder->hasPermission();
  }
  QCoro::Task<> start(QString path, RecordConfig config) override {
    QPointer<LayerMicRecorder> self(this);
    co_await make();
    if (!self) co_return;
    co_await _recorder->start(std::move(path), config);
  }
  QCoro::Task<> pause() override {
    if (_recorder) co_await _recorder->pause();
  }
  QCoro::Task<> resume() override {
    if (_recorder) co_await _recorder->resume();
  }
  QCoro::Task<std::optional<QString>> stop() override {
    if (!_recorder) co_return std::nullopt;
    co_return co_await _recorder->stop();
  }
  QCoro::Task<> cancel() override {
    if (_recorder) co_await _recorder->cancel();
  }
  void release() override {
    _released = true;
    if (_recorder) _recorder->release();
  }
  MicrophoneSource source() const override { return _recorder ? _recorder->source() : MicrophoneSource(); }

private:
  QCoro::Task<> make() {
    QPointer<LayerMicRecorder> self(this);
    MediaLayer* layer = co_await MediaModule::instance().ready();
    if (!self || _recorder) co_return;
    _recorder = layer->makeMicRecorder();
    if (_released) _recorder->release();
    connect(_recorder.get(), &MicRecorder::levelChanged, this, &MicRecorder::levelChanged);
    connect(_recorder.get(), &MicRecorder::interrupted, this, &MicRecorder::interrupted);
  }

  std::unique_ptr<MicRecorder> _recorder;
  bool _released = false;
};
}  // namespace

std::unique_ptr<MicRecorder> platformMicRecorder() { return std::make_unique<LayerMicRecorder>(); }
