#pragma once

#include "platform/audio/playback_clock.h"

#include <atomic>
#include <cmath>

// Stands for the passing of time under the audio engine's clock-only voices: it moves only
// when the test moves it, so a voice plays exactly as far as the test says and no further.
class ManualClock final : public PlaybackClock {
public:
  qint64 nowNs() const override { return _now.load(); }
  void advance(double seconds) { _now.fetch_add(std::llround(seconds * 1e9)); }

private:
  std::atomic<qint64> _now{0};
};
