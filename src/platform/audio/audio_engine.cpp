/*
 * Manages sound sources and the voices that play them, and hands the playing itself to a voice
 * thread made on first use. Source and voice handles both come from one counter. Each voice keeps
 * its settings here and shares a VoiceStatus with the voice thread, which is where position and
 * the ended flag are read. findVoice treats a voice the thread has ended as gone at once, and
 * onVoiceEnded erases it and emits voiceFinished or voiceFailed.
 */
#include "platform/audio/audio_engine.h"

#include "base/on_worker.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/chain_settings.h"
#include "platform/audio/playback_clock.h"
#include "platform/audio/voice_thread.h"
#include "platform/media_module.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <algorithm>

struct AudioEngine::Source {
  QString path;
  double duration = 0;
  bool pitchFilter = false;
};

struct AudioEngine::VoiceState {
  SourceHandle source = 0;
  ChainSettings settings;
  bool paused = false;
  std::shared_ptr<VoiceStatus> status = std::make_shared<VoiceStatus>();
  // Seeks asked for here, and where the last one goes: until the worker has taken it, the
  // position is that place, not the one the voice is leaving.
  quint64 seeksAsked = 0;
  double seekTarget = 0;
};

AudioEngine& AudioEngine::instance() {
  static auto* engine = new AudioEngine();
  return *engine;
}

AudioEngine::AudioEngine(Output output, QObject* parent) : AudioEngine(output, PlaybackClock::wall(), parent) {}

AudioEngine::AudioEngine(std::shared_ptr<const PlaybackClock> clock, QObject* parent)
    : AudioEngine(Output::clockOnly, std::move(clock), parent) {}

AudioEngine::AudioEngine(Output output, std::shared_ptr<const PlaybackClock> clock, QObject* parent)
    : QObject(parent), _output(output), _clock(std::move(clock)) {}

// The voices' thread goes first: its ends are told to this object.
AudioEngine::~AudioEngine() { _voiceThread.reset(); }

VoiceThread& AudioEngine::voiceThread() {
  if (!_voiceThread) {
    // Made lazily, so an engine that never plays anything asks nothing of the media layer here.
    _voiceThread = MediaModule::instance().loaded()->makeVoiceThread(_clock);
    _voiceThread->onVoiceEnded([this](quint32 voice, const QString& error) { onVoiceEnded(voice, error); });
  }
  return *_voiceThread;
}

QCoro::Task<SourceHandle> AudioEngine::loadFile(QString path) {
  QPointer<AudioEngine> self(this);
  MediaLayer* layer = nullptr;
  try {
    layer = co_await MediaModule::instance().ready();
  } catch (const StateError& error) {
    // Callers of loadFile see the media layer's state problems as AudioError.
    throw AudioError(error.message());
  }
  // Opening and decoding the first frame finds damaged files before anything plays.
  const auto probing = [layer, path] { return layer->soundSeconds(path); };
  const double duration = co_await onWorker(probing);
  // The engine may have been destroyed during the awaits; handle 0 is then returned and no member
  // is touched.
  if (!self) co_return SourceHandle(0);
  const SourceHandle handle = _nextHandle++;
  // The pitch filter starts off; play copies it into each voice, so setPitchShiftFilter affects
  // only voices started afterwards.
  _sources[handle] = Source{path, duration, false};
  co_return handle;
}

void AudioEngine::setPitchShiftFilter(SourceHandle source, bool on) {
  auto found = _sources.find(source);
  if (found != _sources.end()) found->second.pitchFilter = on;
}

double AudioEngine::sourceDuration(SourceHandle source) const {
  auto found = _sources.find(source);
  return found == _sources.end() ? 0 : found->second.duration;
}

QCoro::Task<> AudioEngine::disposeSource(SourceHandle source) {
  if (_sources.erase(source) == 0) co_return;
  // Handles are gathered first because stop erases from _voices, which would break a loop running
  // over it.
  std::vector<VoiceHandle> voices;
  for (const auto& [handle, state] : _voices)
    if (state->source == source) voices.push_back(handle);
  for (VoiceHandle voice : voices) co_await stop(voice);
}

VoiceHandle AudioEngine::play(SourceHandle source, double volume, double relativeSpeed, bool paused) {
  auto found = _sources.find(source);
  if (found == _sources.end()) return 0;
  const VoiceHandle handle = _nextHandle++;
  auto state = std::make_unique<VoiceState>();
  state->source = source;
  state->paused = paused;
  // A negative volume becomes 0 and a non-positive speed becomes 1; tempo and shift keep their
  // ChainSettings defaults.
  state->settings.volume = std::max(0.0, volume);
  state->settings.speed = relativeSpeed > 0 ? relativeSpeed : 1.0;
  state->settings.pitchFilter = found->second.pitchFilter;
  // The output flag is true only for Output::defaultDevice.
  voiceThread().play(handle, found->second.path, _output == Output::defaultDevice, state->settings, paused,
                     state->status);
  _voices[handle] = std::move(state);
  return handle;
}

void AudioEngine::setVolume(VoiceHandle voice, double volume) {
  if (VoiceState* state = findVoice(voice)) {
    state->settings.volume = std::max(0.0, volume);
    applySettings(voice);
  }
}

void AudioEngine::setRelativePlaySpeed(VoiceHandle voice, double speed) {
  VoiceState* state = findVoice(voice);
  // Unlike play, this method ignores a non-positive speed rather than replacing it with 1.
  if (!state || speed <= 0) return;
  state->settings.speed = speed;
  applySettings(voice);
}

void AudioEngine::setTempo(VoiceHandle voice, double tempo) {
  VoiceState* state = findVoice(voice);
  if (!state || tempo <= 0) return;
  state->settings.tempo = tempo;
  applySettings(voice);
}

void AudioEngine::setPitchShift(VoiceHandle voice, double shift) {
  if (VoiceState* state = findVoice(voice)) {
    // Shifts outside kMinPitchShift to kMaxPitchShift are clamped to the nearer bound.
    state->settings.shift = std::clamp(shift, kMinPitchShift, kMaxPitchShift);
    applySettings(voice);
  }
}

void AudioEngine::applySettings(VoiceHandle voice) {
  // Callers must have found the voice first, since findVoice's result is dereferenced; the whole
  // settings go to the thread each time.
  voiceThread().apply(voice, findVoice(voice)->settings);
}

void AudioEngine::seek(VoiceHandle voice, double seconds) {
  VoiceState* state = findVoice(voice);
  if (!state) return;
  // Each seek gets the next ticket, and position compares the status's seeksTaken against this
  // count.
  const quint64 ticket = ++state->seeksAsked;
  // Only the value kept for position is clamped at 0; the thread receives seconds as given.
  state->seekTarget = std::max(0.0, seconds);
  voiceThread().seek(voice, seconds, ticket, state->status);
}

void AudioEngine::setPause(VoiceHandle voice, bool paused) {
  VoiceState* state = findVoice(voice);
  if (!state) return;
  state->paused = paused;
  voiceThread().setPaused(voice, paused);
}

bool AudioEngine::isPaused(VoiceHandle voice) const {
  const VoiceState* state = findVoice(voice);
  return state && state->paused;
}

double AudioEngine::position(VoiceHandle voice) const {
  const VoiceState* state = findVoice(voice);
  if (!state) return 0;
  // Example: after three seeks, with the thread having taken two, the third seek's target is
  // reported rather than the old playing position.
  if (state->status->seeksTaken.load() < state->seeksAsked) return state->seekTarget;
  return state->status->position.load();
}

bool AudioEngine::isValidVoiceHandle(VoiceHandle voice) const { return findVoice(voice) != nullptr; }

QCoro::Task<> AudioEngine::stop(VoiceHandle voice) {
  // Erasing first makes onVoiceEnded ignore any end reported later for this voice.
  if (_voices.erase(voice) == 0) co_return;
  co_await voiceThread().stop(voice);
}

bool AudioEngine::hasOutputDevice() const {
  // loaded() is null before the media layer has loaded, and this then gives false.
  MediaLayer* layer = MediaModule::instance().loaded();
  return _output == Output::defaultDevice && layer && layer->hasOutputDevice();
}

void AudioEngine::onVoiceEnded(quint32 voice, const QString& error) {
  if (_voices.erase(voice) == 0) return;  // stopped meanwhile
  // An empty error means the voice reached its end without failing.
  if (error.isEmpty()) {
    emit voiceFinished(voice);
  } else {
    emit voiceFailed(voice, error);
  }
}

AudioEngine::VoiceState* AudioEngine::findVoice(VoiceHandle voice) {
  auto found = _voices.find(voice);
  // A voice the thread has marked ended counts as gone even before onVoiceEnded erases it.
  if (found == _voices.end() || found->second->status->ended.load()) return nullptr;
  return found->second.get();
}

const AudioEngine::VoiceState* AudioEngine::findVoice(VoiceHandle voice) const {
  auto found = _voices.find(voice);
  if (found == _voices.end() || found->second->status->ended.load()) return nullptr;
  return found->second.get();
}
