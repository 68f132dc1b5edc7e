// The media layer module's side: FFmpeg's libraries, Qt Multimedia and whisper.cpp behind
// MediaLayer. Built into libkelvo_media.so, which the program loads after its first frame, and
// linked straight into tests and benchmarks.

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/engine_worker.h"
#include "platform/audio/input_devices.h"
#include "platform/audio/mic_recorder.h"
#include "platform/audio/microphone_recorder.h"
#include "platform/media_layer.h"
#include "platform/whisper/whisper_recogniser.h"

#include <QMediaDevices>

#include <ggml.h>

namespace {

// The microphone recorder behind MicRecorder.
class DeviceMicRecorder : public MicRecorder {
public:
  // Passes the recorder's level and interruption signals on as MicRecorder's own, so code that
  // holds only the interface hears them.
  DeviceMicRecorder() {
    connect(&_recorder, &MicrophoneRecorder::levelChanged, this, &MicRecorder::levelChanged);
    connect(&_recorder, &MicrophoneRecorder::interrupted, this, &MicRecorder::interrupted);
  }

  // This method and the ones below hand each call straight to the owned MicrophoneRecorder and
  // return its task unchanged.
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

// A null QAudioDevice, as when there is no default input, becomes a default-constructed Microphone
// instead of one built from the null device's id and description.
Microphone microphoneOf(const QAudioDevice& device) {
  return device.isNull() ? Microphone() : Microphone{device.id(), device.description()};
}

class SystemInputDevices : public InputDevices {
public:
  QList<Microphone> inputs() const override {
    QList<Microphone> found;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) found.append(microphoneOf(device));
    return found;
  }
  Microphone defaultInput() const override { return microphoneOf(QMediaDevices::defaultAudioInput()); }
  // Each listener is connected to the owned QMediaDevices, so it stays connected only while this
  // object lives.
  void onChanged(std::function<void()> listener) override {
    QObject::connect(&_devices, &QMediaDevices::audioInputsChanged, &_devices, std::move(listener));
  }

private:
  QMediaDevices _devices;
};

class FfmpegMediaLayer : public MediaLayer {
public:
  MediaInfo probe(const QString& path) override { return MediaProbe::probe(path); }

  // Reads the first piece of sound before it asks for the duration. A file from which the decoder
  // yields nothing throws AudioError instead of giving a length.
  double soundSeconds(const QString& path) override {
    AudioDecoder decoder(path);
    if (!decoder.next()) throw AudioError(QStringLiteral("There is no sound in \"") + path + QStringLiteral("\"."));
    return decoder.durationSeconds();
  }

  std::unique_ptr<VoiceThread> makeVoiceThread(std::shared_ptr<const PlaybackClock> clock) override {
    return std::make_unique<EngineThread>(std::move(clock));
  }
  // Counts sound output as possible only when there is a default output device.
  bool hasOutputDevice() override { return !QMediaDevices::defaultAudioOutput().isNull(); }

  std::unique_ptr<MicRecorder> makeMicRecorder() override { return std::make_unique<DeviceMicRecorder>(); }
  std::unique_ptr<InputDevices> makeInputDevices() override { return std::make_unique<SystemInputDevices>(); }

  std::unique_ptr<SpeechRecogniser> makeRecogniser(const WhisperDecoding& decoding) override {
    return std::make_unique<WhisperRecogniser>(decoding);
  }
  // Numbers outside ggml's range of types give none before any cast. Otherwise the result is the
  // type's values per block and bytes per block, so -1 and GGML_TYPE_COUNT both give none.
  std::optional<TensorType> tensorType(int type) override {
    if (type < 0 || type >= GGML_TYPE_COUNT) return std::nullopt;
    return TensorType{qint64(ggml_blck_size(ggml_type(type))), qint64(ggml_type_size(ggml_type(type)))};
  }
};

}  // namespace

// The exported C entry the loader calls. A caller that asks with any other interface number gets
// null instead of the layer. The layer is a function-local static, made at the first matching call
// and shared by every caller after it.
extern "C" Q_DECL_EXPORT MediaLayer* kelvo_media_layer(int interface) {
  if (interface != MediaLayer::kInterface) return nullptr;
  static FfmpegMediaLayer layer;
  return &layer;
}
