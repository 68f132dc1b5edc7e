#pragma once

#include "platform/audio/filter_chain.h"

#include <QAudioDevice>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class PlaybackClock;
class Voice;
struct VoiceStatus;

// Owns every voice on the engine's thread. The engine calls it only through queued calls.
class EngineWorker : public QObject {
  Q_OBJECT
public:
  // Voices without a device play against `clock`.
  explicit EngineWorker(std::shared_ptr<const PlaybackClock> clock);
  ~EngineWorker() override;

  void play(quint32 voice, QString path, QAudioDevice device, ChainSettings settings, bool paused,
            std::shared_ptr<VoiceStatus> status);
  void stop(quint32 voice);
  void setPaused(quint32 voice, bool paused);
  void seek(quint32 voice, double seconds);
  void apply(quint32 voice, ChainSettings settings);

signals:
  // The voice is gone: played to its end (error empty) or failed.
  void voiceEnded(quint32 voice, QString error);

private:
  Voice* find(quint32 voice) const;

  std::shared_ptr<const PlaybackClock> _clock;
  std::map<quint32, std::unique_ptr<Voice>> _voices;
};
