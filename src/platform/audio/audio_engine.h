#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>

class PlaybackClock;
class VoiceThread;
struct ChainSettings;
struct VoiceStatus;

// Handles name sources and voices; 0 names none. A handle is never reused.
using SourceHandle = quint32;
using VoiceHandle = quint32;

// Plays sound files. A source is a loaded file; a voice is one playing instance of a source
// with its own volume, speed, tempo and pitch shift, position and pause state. Decoding
// (libavformat/libavcodec), filtering (libavfilter) and output (QAudioSink on the default
// device) run on the engine's own thread, which the media layer makes at the first play;
// loading a file waits for that layer. This object and its signals belong to the thread that
// made it. Without an output device, voices play against a clock instead, so positions
// advance and completion comes as if they had been heard.
class AudioEngine : public QObject {
  Q_OBJECT
public:
  enum class Output { defaultDevice, clockOnly };
  static constexpr double kMinPitchShift = 0.05;
  static constexpr double kMaxPitchShift = 3.0;

  // The program's engine, made at first use and never freed.
  static AudioEngine& instance();

  explicit AudioEngine(Output output = Output::defaultDevice, QObject* parent = nullptr);
  // No output device: every voice plays against `clock` (tests move it themselves).
  explicit AudioEngine(std::shared_ptr<const PlaybackClock> clock, QObject* parent = nullptr);
  ~AudioEngine() override;

  // Opens and checks the file on a worker thread. Throws AudioError for a file without
  // decodable sound, or when the media layer could not be loaded.
  QCoro::Task<SourceHandle> loadFile(QString path);
  // Voices of this source start with the pitch-shift filter in their chain, so changing the
  // shift later never rebuilds it.
  void setPitchShiftFilter(SourceHandle source, bool on);
  // Seconds; 0 when unknown or the source is not loaded.
  double sourceDuration(SourceHandle source) const;
  // Stops the source's voices and forgets it.
  QCoro::Task<> disposeSource(SourceHandle source);

  // Starts a voice at the source's start; 0 when the source is not loaded.
  VoiceHandle play(SourceHandle source, double volume = 1.0, double relativeSpeed = 1.0, bool paused = false);
  void setVolume(VoiceHandle voice, double volume);
  // Faster or slower with the pitch moving along, as a tape would.
  void setRelativePlaySpeed(VoiceHandle voice, double speed);
  // Faster or slower with the pitch kept.
  void setTempo(VoiceHandle voice, double tempo);
  // The pitch-shift filter's "shift": a pitch factor on top of the speed, clamped to
  // kMinPitchShift … kMaxPitchShift. Changed live.
  void setPitchShift(VoiceHandle voice, double shift);
  void seek(VoiceHandle voice, double seconds);
  void setPause(VoiceHandle voice, bool paused);
  bool isPaused(VoiceHandle voice) const;
  // Seconds into the source of what is being heard; 0 for an unknown voice.
  double position(VoiceHandle voice) const;
  // False once the voice played to its end, failed or was stopped.
  bool isValidVoiceHandle(VoiceHandle voice) const;
  QCoro::Task<> stop(VoiceHandle voice);

  // Whether voices go to a real device (checked when each voice starts).
  bool hasOutputDevice() const;

signals:
  // Delivered once per voice that played to its end (not for stopped voices).
  void voiceFinished(VoiceHandle voice);
  // The voice could not go on (a damaged file, for example); it is gone.
  void voiceFailed(VoiceHandle voice, QString error);

private:
  AudioEngine(Output output, std::shared_ptr<const PlaybackClock> clock, QObject* parent);

  struct Source;
  struct VoiceState;

  void onVoiceEnded(quint32 voice, const QString& error);
  VoiceState* findVoice(VoiceHandle voice);
  const VoiceState* findVoice(VoiceHandle voice) const;
  void applySettings(VoiceHandle voice);
  // Made at the first play, which follows a load: the layer is there by then.
  VoiceThread& voiceThread();

  Output _output;
  std::shared_ptr<const PlaybackClock> _clock;
  std::map<SourceHandle, Source> _sources;
  std::map<VoiceHandle, std::unique_ptr<VoiceState>> _voices;
  quint32 _nextHandle = 1;
  std::unique_ptr<VoiceThread> _voiceThread;
};
