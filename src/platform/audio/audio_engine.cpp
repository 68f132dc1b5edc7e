#include "platform/audio/audio_engine.h"

#include "base/on_worker.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/engine_worker.h"
#include "platform/audio/filter_chain.h"
#include "platform/audio/playback_clock.h"
#include "platform/audio/voice.h"
#include "platform/audio/worker_call.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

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

namespace {
// The file's length in seconds. Opening and decoding the first frame finds damaged files
// before anything plays. Throws AudioError.
double probe(const QString& path) {
  AudioDecoder decoder(path);
  if (!decoder.next()) throw AudioError(QStringLiteral("There is no sound in \"") + path + QStringLiteral("\"."));
  return decoder.durationSeconds();
}
}  // namespace

AudioEngine& AudioEngine::instance() {
  static auto* engine = new AudioEngine();
  return *engine;
}

AudioEngine::AudioEngine(Output output, QObject* parent) : AudioEngine(output, PlaybackClock::wall(), parent) {}

AudioEngine::AudioEngine(std::shared_ptr<const PlaybackClock> clock, QObject* parent)
    : AudioEngine(Output::clockOnly, std::move(clock), parent) {}

AudioEngine::AudioEngine(Output output, std::shared_ptr<const PlaybackClock> clock, QObject* parent)
    : QObject(parent), _output(output) {
  _thread = new QThread;
  _thread->setObjectName(QStringLiteral("audio engine"));
  _worker = new EngineWorker(std::move(clock));
  _worker->moveToThread(_thread);
  connect(_worker, &EngineWorker::voiceEnded, this, &AudioEngine::onVoiceEnded, Qt::QueuedConnection);
  _thread->start();
}

AudioEngine::~AudioEngine() {
  EngineWorker* worker = _worker;
  QThread* thread = _thread;
  worker->disconnect(this);
  // Voices own QAudioSinks, which must go on the thread that made them.
  QMetaObject::invokeMethod(worker, [worker, thread] {
    delete worker;
    thread->quit();
  });
  thread->wait();
  delete thread;
}

QCoro::Task<SourceHandle> AudioEngine::loadFile(QString path) {
  QPointer<AudioEngine> self(this);
  const auto probing = [path] { return probe(path); };
  const double duration = co_await onWorker(probing);
  if (!self) co_return SourceHandle(0);
  const SourceHandle handle = _nextHandle++;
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
  state->settings.volume = std::max(0.0, volume);
  state->settings.speed = relativeSpeed > 0 ? relativeSpeed : 1.0;
  state->settings.pitchFilter = found->second.pitchFilter;
  const QAudioDevice device = _output == Output::clockOnly ? QAudioDevice() : QMediaDevices::defaultAudioOutput();
  EngineWorker* worker = _worker;
  QMetaObject::invokeMethod(worker, [worker, handle, path = found->second.path, device,
                                     settings = state->settings, paused, status = state->status] {
    worker->play(handle, path, device, settings, paused, status);
  });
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
    state->settings.shift = std::clamp(shift, kMinPitchShift, kMaxPitchShift);
    applySettings(voice);
  }
}

void AudioEngine::applySettings(VoiceHandle voice) {
  EngineWorker* worker = _worker;
  QMetaObject::invokeMethod(worker, [worker, voice, settings = findVoice(voice)->settings] {
    worker->apply(voice, settings);
  });
}

void AudioEngine::seek(VoiceHandle voice, double seconds) {
  VoiceState* state = findVoice(voice);
  if (!state) return;
  const quint64 ticket = ++state->seeksAsked;
  state->seekTarget = std::max(0.0, seconds);
  EngineWorker* worker = _worker;
  QMetaObject::invokeMethod(worker, [worker, voice, seconds, ticket, status = state->status] {
    worker->seek(voice, seconds);
    status->seeksTaken.store(ticket);
  });
}

void AudioEngine::setPause(VoiceHandle voice, bool paused) {
  VoiceState* state = findVoice(voice);
  if (!state) return;
  state->paused = paused;
  EngineWorker* worker = _worker;
  QMetaObject::invokeMethod(worker, [worker, voice, paused] { worker->setPaused(voice, paused); });
}

bool AudioEngine::isPaused(VoiceHandle voice) const {
  const VoiceState* state = findVoice(voice);
  return state && state->paused;
}

double AudioEngine::position(VoiceHandle voice) const {
  const VoiceState* state = findVoice(voice);
  if (!state) return 0;
  if (state->status->seeksTaken.load() < state->seeksAsked) return state->seekTarget;
  return state->status->position.load();
}

bool AudioEngine::isValidVoiceHandle(VoiceHandle voice) const { return findVoice(voice) != nullptr; }

QCoro::Task<> AudioEngine::stop(VoiceHandle voice) {
  if (_voices.erase(voice) == 0) co_return;
  EngineWorker* worker = _worker;
  co_await callOnWorker(worker, [worker, voice] { worker->stop(voice); });
}

bool AudioEngine::hasOutputDevice() const {
  return _output == Output::defaultDevice && !QMediaDevices::defaultAudioOutput().isNull();
}

void AudioEngine::onVoiceEnded(quint32 voice, const QString& error) {
  if (_voices.erase(voice) == 0) return;  // stopped meanwhile
  if (error.isEmpty()) {
    emit voiceFinished(voice);
  } else {
    emit voiceFailed(voice, error);
  }
}

AudioEngine::VoiceState* AudioEngine::findVoice(VoiceHandle voice) {
  auto found = _voices.find(voice);
  if (found == _voices.end() || found->second->status->ended.load()) return nullptr;
  return found->second.get();
}

const AudioEngine::VoiceState* AudioEngine::findVoice(VoiceHandle voice) const {
  auto found = _voices.find(voice);
  if (found == _voices.end() || found->second->status->ended.load()) return nullptr;
  return found->second.get();
}
