/*
 * Plays one file at a time through the engine. play() unloads the old voice and source, then loads
 * and starts the new one, and a generation counter makes a stale load give up when a newer call
 * arrives. While playing, a QTimer ticks every kPositionIntervalMs and emits the position only
 * when the millisecond value changes. Engine signals for the current voice unload the player and
 * report completion or failure; signals for other voices are ignored.
 */
#include "platform/audio/audio_player.h"

#include "base/detached.h"

#include <QPointer>

#include <cmath>

AudioPlayer::AudioPlayer(AudioEngine& engine, QObject* parent) : QObject(parent), _engine(engine) {
  _ticker.setInterval(kPositionIntervalMs);
  connect(&_ticker, &QTimer::timeout, this, &AudioPlayer::reportPosition);
  connect(&_engine, &AudioEngine::voiceFinished, this, &AudioPlayer::onVoiceFinished);
  connect(&_engine, &AudioEngine::voiceFailed, this, &AudioPlayer::onVoiceFailed);
}

AudioPlayer::~AudioPlayer() {
  // Both calls leave the engine at once; their waiting part needs nobody.
  if (_voice) startDetached(_engine.stop(_voice), QStringLiteral("player stop"));
  if (_source) startDetached(_engine.disposeSource(_source), QStringLiteral("player stop"));
}

QCoro::Task<> AudioPlayer::play(QString path) {
  // The counter is bumped before the first wait, so any play() or stop() started later invalidates
  // this call; the QPointer covers the player being deleted while suspended.
  const quint64 generation = ++_generation;
  QPointer<AudioPlayer> self(this);
  co_await unload();
  if (!self || generation != _generation) co_return;
  _rate = 1.0;
  const SourceHandle source = co_await _engine.loadFile(path);
  if (!self) co_return;
  if (generation != _generation) {
    // A newer play() took over while this file was being opened.
    co_await _engine.disposeSource(source);
    co_return;
  }
  _source = source;
  // Seconds are rounded to whole milliseconds: 2.3456 s gives 2346 ms.
  _durationMs = qint64(std::llround(_engine.sourceDuration(source) * 1000));
  _voice = _engine.play(source);
  _lastPositionMs = 0;
  emit durationChanged(_durationMs);
  emit positionChanged(0);
  setPlaying(true);
}

QCoro::Task<> AudioPlayer::pause() {
  if (!_voice || !_playing) co_return;
  _engine.setPause(_voice, true);
  setPlaying(false);
  reportPosition();
}

QCoro::Task<> AudioPlayer::resume() {
  if (!_voice || _playing) co_return;
  _engine.setPause(_voice, false);
  setPlaying(true);
}

QCoro::Task<> AudioPlayer::stop() {
  ++_generation;
  co_await unload();
}

QCoro::Task<> AudioPlayer::seek(qint64 ms) {
  if (!_voice) co_return;
  // The upper bound is the duration when it is known; with duration 0 the bound is ms itself, so
  // only negatives are clamped. With duration 3000, -50 gives 0 and 5000 gives 3000.
  ms = std::clamp<qint64>(ms, 0, _durationMs > 0 ? _durationMs : ms);
  _engine.seek(_voice, ms / 1000.0);
  _lastPositionMs = ms;
  emit positionChanged(ms);
}

QCoro::Task<> AudioPlayer::setRate(double rate) {
  if (rate <= 0) co_return;
  _rate = rate;
  if (_voice) _engine.setTempo(_voice, rate);
}

qint64 AudioPlayer::position() const {
  return _voice ? qint64(std::llround(_engine.position(_voice) * 1000)) : 0;
}

QCoro::Task<> AudioPlayer::unload() {
  // Handles are cleared before any wait, so the player reads as unloaded at once and a later
  // play() starts from a clean state.
  const VoiceHandle voice = std::exchange(_voice, 0);
  const SourceHandle source = std::exchange(_source, 0);
  _durationMs = 0;
  _lastPositionMs = -1;
  setPlaying(false);
  // Nothing of the player is touched after the first wait: it may be gone by then. The
  // engine may be too (only the program's own engine lives for the whole run).
  const QPointer<AudioEngine> engine(&_engine);
  if (voice) co_await engine->stop(voice);
  if (source && engine) co_await engine->disposeSource(source);
}

void AudioPlayer::setPlaying(bool playing) {
  if (playing) {
    _ticker.start();
  } else {
    _ticker.stop();
  }
  // The ticker is set on every call, but stateChanged fires only on a real change.
  if (playing == _playing) return;
  _playing = playing;
  emit stateChanged(playing);
}

void AudioPlayer::reportPosition() {
  if (!_voice) return;
  const qint64 ms = position();
  if (ms == _lastPositionMs) return;
  _lastPositionMs = ms;
  emit positionChanged(ms);
}

void AudioPlayer::onVoiceFinished(VoiceHandle voice) {
  if (voice != _voice || voice == 0) return;
  // The duration is read before unload() zeroes it, and the final position goes out so listeners
  // see the end even when the last tick fell short of it.
  const qint64 end = _durationMs;
  startDetached(unload(), QStringLiteral("player end"));
  if (end > 0 && end != _lastPositionMs) emit positionChanged(end);
  emit completed();
}

void AudioPlayer::onVoiceFailed(VoiceHandle voice, const QString& error) {
  if (voice != _voice || voice == 0) return;
  startDetached(unload(), QStringLiteral("player end"));
  emit failed(error);
}
