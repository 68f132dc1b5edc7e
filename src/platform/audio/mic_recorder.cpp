#include "platform/audio/mic_recorder.h"

#include "platform/audio/microphone_recorder.h"

namespace {
class PlatformMicRecorder : public MicRecorder {
public:
  PlatformMicRecorder() {
    connect(&_recorder, &MicrophoneRecorder::levelChanged, this, &MicRecorder::levelChanged);
    connect(&_recorder, &MicrophoneRecorder::interrupted, this, &MicRecorder::interrupted);
  }

  QCoro::Task<bool> hasPermission() override { return _recorder.hasPermission(); }
  QCoro::Task<> start(QString path, RecordConfig config) override { return _recorder.start(std::move(path), config); }
  QCoro::Task<> pause() override { return _recorder.pause(); }
  QCoro::Task<> resume() override { return _recorder.resume(); }
  QCoro::Task<std::optional<QString>> stop() override { return _recorder.stop(); }
  QCoro::Task<> cancel() override { return _recorder.cancel(); }
  void release() override { _recorder.release(); }
  MicrophoneSource source() const override { return _recorder.source(); }

private:
  MicrophoneRecorder _recorder;
};
}  // namespace

std::unique_ptr<MicRecorder> platformMicRecorder() { return std::make_unique<PlatformMicRecorder>(); }
