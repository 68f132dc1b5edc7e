#pragma once

#include "audio_editor/sound_range.h"
#include "base/change_notifier.h"
#include "ffmpeg/ffmpeg_arguments.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AudioEngine;
class QTimer;

// What the preview plays: the sound's length and the selection, if any.
struct PreviewStretch {
  qint64 lengthMs = 0;
  std::optional<SoundRange> selection;
};

// The editor's preview: the working file as a source of the audio engine, the voice that plays
// it, the play line that a ticker moves along, and the output settings (volume, speed, pitch)
// heard live. Playing starts at the play line, or at the selection's start when the line is
// outside it, and ends at the selection's end or the sound's.
class EditPreview : public ChangeNotifier {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 50;
  static constexpr double kMinVolume = 0.1, kMaxVolume = 3.0;
  static constexpr double kMinSpeed = 0.5, kMaxSpeed = 2.0;
  static constexpr double kMaxSemitones = 12;

  using Stretch = std::function<PreviewStretch()>;

  EditPreview(AudioEngine& engine, Stretch stretch, QObject* parent = nullptr);
  ~EditPreview() override;

  AudioEngine& engine() const { return _engine; }
  qint64 playMs() const { return _playMs; }
  bool playing() const { return _playing; }
  // The current voice, for tests that listen to it; 0 when none.
  quint32 voice() const { return _voice; }

  double volume() const { return _volume; }
  double speed() const { return _speed; }
  bool keepPitch() const { return _keepPitch; }
  double semitones() const { return _semitones; }
  // What "Done" renders with.
  EditOptions options() const { return {_volume, _speed, _keepPitch, _semitones}; }
  // Whether the settings change what is heard (the pitch switch alone does not).
  bool changesTheSound() const { return _volume != 1 || _speed != 1 || _semitones != 0; }
  // While a slider moves: stored and heard at once.
  void setVolume(double volume);
  void setSpeed(double speed);
  void setSemitones(double semitones);
  // The pitch switch: stored, heard, and told as chosen.
  void setKeepPitch(bool keepPitch);
  // A slider was let go: told as chosen.
  void settingReleased() { emit settingChosen(); }
  // Settings kept from an earlier visit, clamped; nothing is told.
  void putBack(const EditOptions& options);

  void playPause();
  void pause();
  void moveTo(qint64 ms);
  void tick();
  void applyAll();
  void applyPitch();

  // Lets go of the source and its voice, waiting for the engine.
  QCoro::Task<> unload();
  // A source the engine loaded becomes the one played; the play line is kept where it fits.
  void take(quint32 source, qint64 lengthMs);
  // Leaving: stops, and the engine lets go of the source without anyone waiting. Final.
  void close();
  // Lets go of the source and its voice for good, waiting for the engine.
  QCoro::Task<> release();
  // The engine lets go of a source nobody took, without anyone waiting.
  static void disposeLater(AudioEngine& engine, quint32 source);

 signals:
  // A setting was chosen (the switch flipped, a slider let go): worth keeping.
  void settingChosen();
  // While playing, the play line moved on to ms.
  void movedOn(qint64 ms);

 private:
  bool _knowsVoice() const;
  void _stopTicking();

  AudioEngine& _engine;
  Stretch _stretch;
  QTimer* _ticker;
  quint32 _source = 0;
  quint32 _voice = 0;
  qint64 _playMs = 0;
  bool _playing = false;
  bool _closed = false;
  double _volume = 1.0;
  double _speed = 1.0;
  bool _keepPitch = true;
  double _semitones = 0.0;
};
