#pragma once

#include "platform/audio/chain_settings.h"

#include <QFuture>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// What the UI thread may read of a voice without asking its thread.
struct VoiceStatus {
  std::atomic<double> position{0};  // seconds of the source
  std::atomic<quint64> seeksTaken{0};  // the engine's seek requests the worker has carried out
  std::atomic<bool> ended{false};
};

// The audio engine's thread with its voices (decoder, filters, output), as the media layer
// makes it. Its calls come from the thread that made it and are carried out on its own
// thread in the order they came; the voices' ends are told back on the maker's thread.
class VoiceThread {
public:
  using VoiceEnded = std::function<void(quint32 voice, QString error)>;

  virtual ~VoiceThread() = default;

  // Hears each voice that played to its end (error empty) or failed; never a stopped one.
  virtual void onVoiceEnded(VoiceEnded listener) = 0;
  // toDevice: the default output device of the moment; else the clock the thread was made with.
  virtual void play(quint32 voice, QString path, bool toDevice, ChainSettings settings, bool paused,
                    std::shared_ptr<VoiceStatus> status) = 0;
  virtual void apply(quint32 voice, ChainSettings settings) = 0;
  // Stores ticket in status->seeksTaken once the seek is done.
  virtual void seek(quint32 voice, double seconds, quint64 ticket, std::shared_ptr<VoiceStatus> status) = 0;
  virtual void setPaused(quint32 voice, bool paused) = 0;
  virtual QFuture<void> stop(quint32 voice) = 0;
};
