#pragma once

#include "platform/audio/audio_engine.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

// One file at a time over the audio engine, for the now-playing service. Its rate is a
// tempo change that keeps the pitch, as users expect of a speed button. Events arrive on the
// thread that made the player.
class AudioPlayer : public QObject {
  Q_OBJECT
public:
  static constexpr int kPositionIntervalMs = 200;

  explicit AudioPlayer(AudioEngine& engine = AudioEngine::instance(), QObject* parent = nullptr);
  ~AudioPlayer() override;

  // Loads the file in place of whatever played and starts it at rate 1. Throws AudioError
  // for a missing or damaged file; nothing is loaded then.
  QCoro::Task<> play(QString path);
  QCoro::Task<> pause();
  QCoro::Task<> resume();
  // Unloads. The rate stays.
  QCoro::Task<> stop();
  QCoro::Task<> seek(qint64 ms);
  QCoro::Task<> setRate(double rate);

  bool isPlaying() const { return _playing; }
  bool isLoaded() const { return _voice != 0; }
  qint64 position() const;
  qint64 duration() const { return _durationMs; }
  double rate() const { return _rate; }

signals:
  void positionChanged(qint64 ms);
  void durationChanged(qint64 ms);
  void stateChanged(bool playing);
  // The file played to its end; it is unloaded now.
  void completed();
  // The file could not be played on (a damaged stretch, a sound the filters cannot take);
  // it is unloaded now. The reason is a sentence for the user.
  void failed(QString reason);

private:
  QCoro::Task<> unload();
  void setPlaying(bool playing);
  void reportPosition();
  void onVoiceFinished(VoiceHandle voice);
  void onVoiceFailed(VoiceHandle voice, const QString& error);

  AudioEngine& _engine;
  SourceHandle _source = 0;
  VoiceHandle _voice = 0;
  qint64 _durationMs = 0;
  qint64 _lastPositionMs = -1;
  double _rate = 1.0;
  bool _playing = false;
  quint64 _generation = 0;  // a newer play() makes an older, still loading one give up
  QTimer _ticker;
};
