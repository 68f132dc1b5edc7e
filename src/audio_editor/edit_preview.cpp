/*
 * Plays the working file live while it is edited. take hands over a source the engine loaded, and
 * playPause makes a voice on it or reuses one, then starts the ticker. Every kTickMs, tick reads
 * the engine's position, moves the play line and stops at the end of the stretch that the Stretch
 * callback reports. The output setters clamp their value, apply it to the voice and notify
 * listeners. unload and release wait while the engine lets go of the handles, while close and
 * disposeLater leave that to a detached task.
 */
#include "audio_editor/edit_preview.h"

#include "base/debug_log.h"
#include "base/detached.h"
#include "platform/audio/audio_engine.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// The engine's parts of a preview that went, let go of.
QCoro::Task<> letGo(AudioEngine& engine, quint32 voice, quint32 source) {
  // The voice is stopped before its source is disposed; a zero handle means there is nothing of
  // that kind to let go of.
  if (voice) co_await engine.stop(voice);
  if (source) co_await engine.disposeSource(source);
}
}  // namespace

EditPreview::EditPreview(AudioEngine& engine, Stretch stretch, QObject* parent)
    : ChangeNotifier(parent), _engine(engine), _stretch(std::move(stretch)), _ticker(new QTimer(this)) {
  _ticker->setInterval(kTickMs);
  connect(_ticker, &QTimer::timeout, this, &EditPreview::tick);
}

EditPreview::~EditPreview() { close(); }

// ---- output settings

void EditPreview::setVolume(double volume) {
  _volume = std::clamp(volume, kMinVolume, kMaxVolume);
  applyAll();
  notifyListeners();
}

void EditPreview::setSpeed(double speed) {
  _speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
  applyAll();
  notifyListeners();
}

void EditPreview::setSemitones(double semitones) {
  _semitones = std::clamp(semitones, -kMaxSemitones, kMaxSemitones);
  applyPitch();
  notifyListeners();
}

void EditPreview::setKeepPitch(bool keepPitch) {
  _keepPitch = keepPitch;
  applyPitch();
  emit settingChosen();
  notifyListeners();
}

void EditPreview::putBack(const EditOptions& options) {
  _volume = std::clamp(options.volume, kMinVolume, kMaxVolume);
  _speed = std::clamp(options.speed, kMinSpeed, kMaxSpeed);
  _keepPitch = options.keepPitch;
  _semitones = std::clamp(options.semitones, -kMaxSemitones, kMaxSemitones);
}

void EditPreview::applyAll() {
  // Does nothing when the voice was never made or the engine no longer knows it; the stored
  // settings are applied again on the next playPause.
  if (!_knowsVoice()) return;
  _engine.setRelativePlaySpeed(_voice, _speed);
  _engine.setVolume(_voice, _volume);
  applyPitch();
}

void EditPreview::applyPitch() {
  if (!_source || !_voice) return;
  try {
    const double factor = audioPitchFactor(_keepPitch, _semitones, _speed);
    // The engine gets the wanted factor divided by the play speed, held within 0.05 to 3.0: a
    // factor of 1 at speed 2 is sent as 0.5.
    _engine.setPitchShift(_voice, std::clamp(factor / _speed, 0.05, 3.0));
  } catch (const std::exception& error) {
    // A std::exception from working out or setting the shift is logged here rather than passed on
    // to the setter's caller.
    debugLog(QStringLiteral("preview pitch"), error);
  }
}

// ---- playing

bool EditPreview::_knowsVoice() const { return _voice && _engine.isValidVoiceHandle(_voice); }

void EditPreview::_stopTicking() {
  _ticker->stop();
  _playing = false;
}

void EditPreview::playPause() {
  if (!_source || _closed) return;
  if (_playing && _voice) {
    pause();
    return;
  }
  const PreviewStretch stretch = _stretch();
  qint64 start = _playMs;
  // With a selection from 2,000 to 5,000 ms, a play line at 6,000 starts playing at 2,000, while a
  // line at 3,000 starts where it is.
  if (stretch.selection && (start < stretch.selection->start || start >= stretch.selection->end))
    start = stretch.selection->start;
  // Within 10 ms of the sound's end there is nothing left to hear, so playing starts over from 0.
  if (start >= stretch.lengthMs - 10) start = 0;
  if (!_knowsVoice()) _voice = _engine.play(_source, _volume, 1.0, true);
  if (!_voice) return;
  _engine.seek(_voice, double(start) / 1000.0);
  applyAll();
  _engine.setPause(_voice, false);
  _ticker->start();
  _playing = true;
  _playMs = start;
  notifyListeners();
}

void EditPreview::pause() {
  if (_knowsVoice()) _engine.setPause(_voice, true);
  _ticker->stop();
  if (_playing && !_closed) {
    _playing = false;
    notifyListeners();
  }
}

void EditPreview::moveTo(qint64 ms) {
  _playMs = ms;
  if (_knowsVoice()) _engine.seek(_voice, double(ms) / 1000.0);
  notifyListeners();
}

void EditPreview::tick() {
  if (_closed || !_voice) return;
  // The engine no longer knows the voice: ticking stops, and the play line stays where it was last
  // seen.
  if (!_engine.isValidVoiceHandle(_voice)) {
    _stopTicking();
    notifyListeners();
    return;
  }
  const qint64 position = std::llround(_engine.position(_voice) * 1000.0);
  const PreviewStretch stretch = _stretch();
  const qint64 end = stretch.selection ? stretch.selection->end : stretch.lengthMs;
  if (position < end) {
    _playMs = position;
    emit movedOn(position);
  } else {
    _engine.setPause(_voice, true);
    _stopTicking();
    // Reaching the end pauses the voice and puts the play line back at the selection's start, or
    // at 0, so the next play starts over.
    _playMs = stretch.selection ? stretch.selection->start : 0;
  }
  notifyListeners();
}

// ---- the source

QCoro::Task<> EditPreview::unload() {
  pause();
  // The fields are cleared before the await, so nothing here uses these handles while the engine
  // lets go of them.
  const quint32 voice = std::exchange(_voice, 0), source = std::exchange(_source, 0);
  co_await letGo(_engine, voice, source);
}

void EditPreview::take(quint32 source, qint64 lengthMs) {
  _engine.setPitchShiftFilter(source, true);
  _source = source;
  // A play line at 9,000 ms with a 5,000 ms source moves to 5,000.
  _playMs = std::clamp<qint64>(_playMs, 0, lengthMs);
}

void EditPreview::close() {
  // _closed stays set, so after this playPause and tick do nothing, pause no longer notifies, and
  // the destructor's own call to close returns here.
  if (_closed) return;
  _closed = true;
  _ticker->stop();
  if (_voice || _source) startDetached(letGo(_engine, _voice, _source), QStringLiteral("sound edit"));
  _voice = 0;
  _source = 0;
}

QCoro::Task<> EditPreview::release() {
  AudioEngine& engine = _engine;
  // Unlike close, this leaves _closed unset, so take can give the preview a new source afterwards.
  const quint32 voice = std::exchange(_voice, 0), source = std::exchange(_source, 0);
  _stopTicking();
  co_await letGo(engine, voice, source);
}

void EditPreview::disposeLater(AudioEngine& engine, quint32 source) {
  startDetached(letGo(engine, 0, source), QStringLiteral("sound edit"));
}
