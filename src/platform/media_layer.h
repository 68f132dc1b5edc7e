#pragma once

#include "platform/audio/playback_clock.h"
#include "platform/media_probe.h"

#include <QString>

#include <memory>
#include <optional>

class InputDevices;
class MicRecorder;
class SpeechRecogniser;
class VoiceThread;
struct TensorType;
struct WhisperDecoding;

// Everything the program does with FFmpeg's libraries, Qt Multimedia and whisper.cpp, which
// together bring some 150 shared libraries. It is a module of its own (libkelvo_media.so
// beside the executable), loaded by MediaModule after the window's first frame; the rest of
// the program reaches it only through this face. The module resolves what it uses of the
// program's own code from the program, which exports it.
class MediaLayer {
public:
  // Raised whenever this face changes, so a module of another build refuses to load.
  static constexpr int kInterface = 1;

  virtual ~MediaLayer() = default;

  // Blocking, any thread. Throws MediaProbeError.
  virtual MediaInfo probe(const QString& path) = 0;
  // Blocking, any thread: the length in seconds of a file whose first piece of sound really
  // decodes. Throws AudioError for a file without decodable sound.
  virtual double soundSeconds(const QString& path) = 0;

  // The audio engine's thread; voices without a device play against clock.
  virtual std::unique_ptr<VoiceThread> makeVoiceThread(std::shared_ptr<const PlaybackClock> clock) = 0;
  virtual bool hasOutputDevice() = 0;

  // The microphone recorder, recording from MicrophoneChoice's source.
  virtual std::unique_ptr<MicRecorder> makeMicRecorder() = 0;
  virtual std::unique_ptr<InputDevices> makeInputDevices() = 0;

  virtual std::unique_ptr<SpeechRecogniser> makeRecogniser(const WhisperDecoding& decoding) = 0;
  // A ggml tensor type's storage; none for a type this ggml does not know.
  virtual std::optional<TensorType> tensorType(int type) = 0;
};

// The module's one entry: its layer, or null when the program speaks another interface.
#define KELVO_MEDIA_LAYER_ENTRY "kelvo_media_layer"
extern "C" MediaLayer* kelvo_media_layer(int interface);
