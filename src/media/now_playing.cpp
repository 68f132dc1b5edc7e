/*
 * Holds the state of the one recording loaded for the whole program and drives one AudioPlayer,
 * which is made at the first play. Public tasks change the state and notify listeners first, then
 * await the player. The player's signals write back position, duration and playing state, and its
 * end or failure unloads through _clear. Play and resume take the sound from the OnePlaying
 * registry with a callback that pauses this service, and each way of unloading releases it. The
 * _plays counter makes an earlier play, still waiting for its load, skip setting the rate once a
 * later play or stop has come.
 */
#include "media/now_playing.h"

#include "base/debug_log.h"
#include "base/detached.h"
#include "media/one_playing.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_player.h"

#include <QPointer>

#include <exception>

NowPlaying& NowPlaying::instance() {
  // Never deleted, so references held by widgets and the bus object stay valid until the program
  // exits.
  static auto* service = new NowPlaying();
  return *service;
}

NowPlaying::NowPlaying(AudioEngine* engine, OnePlaying* registry, QObject* parent)
    : ChangeNotifier(parent), _engine(engine), _registry(registry ? *registry : OnePlaying::instance()) {}

NowPlaying::~NowPlaying() { _registry.release(this); }

void NowPlaying::_ready() {
  // Only the first call makes and connects the player, so its handlers are never connected twice.
  if (_player) return;
  _player = std::make_unique<AudioPlayer>(_engine ? *_engine : AudioEngine::instance());
  AudioPlayer* player = _player.get();
  // Events for a recording that is no longer loaded (a late tick after stop)
  // are dropped.
  connect(player, &AudioPlayer::positionChanged, this, [this](qint64 ms) {
    if (!_current) return;
    _position = Ms(ms);
    notifyListeners();
  });
  connect(player, &AudioPlayer::durationChanged, this, [this](qint64 ms) {
    if (!_current) return;
    _duration = Ms(ms);
    notifyListeners();
  });
  connect(player, &AudioPlayer::stateChanged, this, [this](bool playing) {
    if (!_current) return;
    _playing = playing;
    notifyListeners();
  });
  connect(player, &AudioPlayer::completed, this, &NowPlaying::_completed);
  connect(player, &AudioPlayer::failed, this, &NowPlaying::_failed);
}

QCoro::Task<> NowPlaying::play(QString id, QString title, std::function<void()> onDone, QString source, double speed) {
  _ready();
  // If another play or a stop arrives while this one awaits the player, _plays moves on and this
  // call leaves the rate to the newer one.
  const quint64 play = ++_plays;
  _current = id;
  _title = std::move(title);
  _position = Ms(0);
  _duration = Ms(0);
  _speed = speed;
  _onDone = std::move(onDone);
  // Announced before loading, so the bar appears at once with position and duration at zero.
  notifyListeners();
  QPointer<NowPlaying> self(this);
  try {
    _takeTheSound();
    co_await _player->play(std::move(source));
    // After the await the service may be gone, replaced or stopped. If A is played and then B
    // before A loads, A's check fails and A does not set its speed on B.
    if (!self || play != _plays || !isFor(id)) co_return;
    if (speed != 1.0) co_await _player->setRate(speed);
  } catch (...) {
    // Unloads only if the failed play is still the current one; in every case the error goes on to
    // the caller.
    if (self && isFor(id) && play == _plays) {
      _registry.release(this);
      _clear();
    }
    throw;
  }
}

QCoro::Task<> NowPlaying::pause() {
  if (!_current) co_return;
  co_await _player->pause();
}

QCoro::Task<> NowPlaying::resume() {
  if (!_current) co_return;
  QPointer<NowPlaying> self(this);
  _takeTheSound();
  co_await _player->resume();
  if (self && _current && _speed != 1.0) co_await _player->setRate(_speed);
}

QCoro::Task<> NowPlaying::seek(Ms position) {
  if (!_current) co_return;
  // At once, so that a slider's thumb follows the hand without waiting for the
  // player.
  _position = position;
  notifyListeners();
  co_await _player->seek(position.count());
}

QCoro::Task<> NowPlaying::stop() {
  if (!_current) co_return;
  // Bumping _plays stops a play still awaiting its load from setting the rate. State is cleared
  // before the player is awaited, so listeners see nothing loaded at once, and a failing stop is
  // only logged.
  ++_plays;
  _registry.release(this);
  _clear();
  try {
    co_await _player->stop();
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("now playing stop"), error);
  }
}

QCoro::Task<> NowPlaying::setSpeed(double speed) {
  // Stored even with nothing loaded, so speed() reports it and resume applies it later.
  _speed = speed;
  notifyListeners();
  if (!_current) co_return;
  try {
    co_await _player->setRate(speed);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("now playing speed"), error);
  }
}

void NowPlaying::_clear() {
  _current.reset();
  _title.clear();
  _position = Ms(0);
  _duration = Ms(0);
  _playing = false;
  _onDone = nullptr;
  notifyListeners();
}

void NowPlaying::_completed() {
  if (!_current) return;
  // onDone is taken out before _clear drops it and is called last, so it can start a new play
  // without the clear wiping that play's state.
  const std::function<void()> onDone = std::exchange(_onDone, nullptr);
  _registry.release(this);
  _clear();
  if (onDone) onDone();
}

void NowPlaying::_failed(const QString& reason) {
  if (!_current) return;
  // Copied before _clear resets _current, so the signal can still name the recording.
  const QString id = *_current;
  debugLog(QStringLiteral("now playing"), reason);
  _registry.release(this);
  _clear();
  emit failed(id, reason);
}

void NowPlaying::_takeTheSound() {
  QPointer<NowPlaying> self(this);
  // The QPointer skips a service that has already been destroyed; otherwise another player's
  // taking the sound pauses this one, detached.
  _registry.take(this, [self] {
    if (self) startDetached(self->pause(), QStringLiteral("now playing pause"));
  });
}
