#pragma once

#include "base/change_notifier.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AudioEngine;
class AudioPlayer;
class OnePlaying;

// Plays one recording at a time for the whole program, over one audio player.
// Every card's player and the now-playing bar start, pause and move playback
// through it, and it goes on while screens change. Listeners are told whenever
// anything below changes.
class NowPlaying : public ChangeNotifier {
  Q_OBJECT
public:
  using Ms = std::chrono::milliseconds;

  // The program's service, made at first use and never freed.
  static NowPlaying& instance();

  // engine none: the program's engine, reached when the first play makes the
  // player.
  explicit NowPlaying(AudioEngine* engine = nullptr, OnePlaying* registry = nullptr, QObject* parent = nullptr);
  ~NowPlaying() override;

  // None until the first play.
  AudioPlayer* player() const { return _player.get(); }
  // The recording loaded (its full path), or none.
  const std::optional<QString>& current() const { return _current; }
  const QString& title() const { return _title; }
  Ms position() const { return _position; }
  // Zero while not known.
  Ms duration() const { return _duration; }
  bool playing() const { return _playing; }
  // The rate of the last play or setSpeed; kept when playback ends.
  double speed() const { return _speed; }
  bool isFor(const QString& id) const { return _current == id; }

  // Loads `source` as the recording `id` in place of whatever was loaded and
  // plays it at `speed`; onDone runs once it has played to its end. Throws the
  // player's error (an AudioError); nothing is loaded then.
  QCoro::Task<> play(QString id, QString title, std::function<void()> onDone, QString source, double speed);
  // These do nothing while nothing is loaded.
  QCoro::Task<> pause();
  QCoro::Task<> resume();
  QCoro::Task<> seek(Ms position);
  QCoro::Task<> stop();
  // Stored for the next plays too; applied at once to what is loaded.
  QCoro::Task<> setSpeed(double speed);

signals:
  // What was loaded could not be played on (a damaged stretch); it is unloaded
  // now. The reason is a sentence for the user.
  void failed(const QString& id, const QString& reason);

private:
  void _ready();
  void _clear();
  void _completed();
  void _failed(const QString& reason);
  void _takeTheSound();

  AudioEngine* _engine;
  OnePlaying& _registry;
  std::unique_ptr<AudioPlayer> _player;
  std::optional<QString> _current;
  QString _title;
  Ms _position{0};
  Ms _duration{0};
  bool _playing = false;
  double _speed = 1.0;
  std::function<void()> _onDone;
  quint64 _plays = 0;  // a later play (or stop) makes an earlier one leave the rate alone
};
