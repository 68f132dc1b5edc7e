#pragma once

#include <QElapsedTimer>

#include <memory>

// The time a voice without an output device plays against. The program's is the wall clock;
// a test may hand the engine one it moves itself, so playback goes exactly as far as it says.
// Read on the engine's thread.
class PlaybackClock {
public:
  virtual ~PlaybackClock() = default;
  // Nanoseconds since some fixed moment; never goes back.
  virtual qint64 nowNs() const = 0;

  static std::shared_ptr<const PlaybackClock> wall() {
    class Wall final : public PlaybackClock {
    public:
      Wall() { _started.start(); }
      qint64 nowNs() const override { return _started.nsecsElapsed(); }

    private:
      QElapsedTimer _started;
    };
    static const auto clock = std::make_shared<const Wall>();
    return clock;
  }
};
