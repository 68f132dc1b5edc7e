#pragma once

#include "platform/audio/filter_chain.h"
#include "platform/audio/voice_thread.h"

#include <QAudioDevice>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QThread;
class PlaybackClock;
class Voice;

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

// The engine's thread with its EngineWorker: the media layer's VoiceThread.
class EngineThread : public VoiceThread {
public:
  explicit EngineThread(std::shared_ptr<const PlaybackClock> clock);
  // Voices own QAudioSinks, which must go on the thread that made them.
  ~EngineThread() override;

  void onVoiceEnded(VoiceEnded listener) override;
  void play(quint32 voice, QString path, bool toDevice, ChainSettings settings, bool paused,
            std::shared_ptr<VoiceStatus> status) override;
  void apply(quint32 voice, ChainSettings settings) override;
  void seek(quint32 voice, double seconds, quint64 ticket, std::shared_ptr<VoiceStatus> status) override;
  void setPaused(quint32 voice, bool paused) override;
  QFuture<void> stop(quint32 voice) override;

private:
  QThread* _thread = nullptr;
  EngineWorker* _worker = nullptr;  // lives on _thread
  QObject _home;                    // on the maker's thread: where the ends are told
};
