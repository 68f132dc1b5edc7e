#include "platform/audio/engine_worker.h"

#include "platform/audio/audio_error.h"
#include "platform/audio/voice.h"

EngineWorker::EngineWorker(std::shared_ptr<const PlaybackClock> clock) : _clock(std::move(clock)) {}
EngineWorker::~EngineWorker() = default;

void EngineWorker::play(quint32 voice, QString path, QAudioDevice device, ChainSettings settings, bool paused,
                        std::shared_ptr<VoiceStatus> status) {
  try {
    auto made = std::make_unique<Voice>(path, device, settings, paused, status, _clock);
    connect(made.get(), &Voice::ended, this, [this, voice](const QString& error) {
      // Deleting the voice inside its own signal is not safe; let the signal return first.
      auto found = _voices.find(voice);
      if (found != _voices.end()) {
        found->second.release()->deleteLater();
        _voices.erase(found);
      }
      emit voiceEnded(voice, error);
    });
    _voices[voice] = std::move(made);
  } catch (const AudioError& error) {
    status->ended.store(true);
    emit voiceEnded(voice, error.message());
  }
}

void EngineWorker::stop(quint32 voice) { _voices.erase(voice); }

void EngineWorker::setPaused(quint32 voice, bool paused) {
  if (Voice* found = find(voice)) found->setPaused(paused);
}

void EngineWorker::seek(quint32 voice, double seconds) {
  if (Voice* found = find(voice)) found->seek(seconds);
}

void EngineWorker::apply(quint32 voice, ChainSettings settings) {
  if (Voice* found = find(voice)) found->apply(settings);
}

Voice* EngineWorker::find(quint32 voice) const {
  auto found = _voices.find(voice);
  return found == _voices.end() ? nullptr : found->second.get();
}
