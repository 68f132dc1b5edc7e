#pragma once

#include <algorithm>

// What a voice's filter chain does to the sound. Volume, tempo, speed and shift change live
// through filter commands; a chain is only rebuilt when a filter has to come or go.
struct ChainSettings {
  double volume = 1.0;
  double tempo = 1.0;       // faster or slower, pitch kept (atempo)
  double speed = 1.0;       // faster or slower, pitch moves with it (rubberband)
  double shift = 1.0;       // pitch factor on top of the speed (rubberband)
  bool pitchFilter = false; // keep rubberband in the chain even at speed 1 and shift 1

  static constexpr double kMinTempo = 0.5;  // atempo's range
  static constexpr double kMaxTempo = 100.0;
  static constexpr double kMinRubberband = 0.01;  // rubberband's range, for tempo and pitch
  static constexpr double kMaxRubberband = 100.0;

  bool hasTempo() const { return tempo != 1.0; }
  bool hasRubberband() const { return pitchFilter || speed != 1.0 || shift != 1.0; }
  // The tempo and speed the filters really play, held within their ranges.
  double playedTempo() const { return std::clamp(tempo, kMinTempo, kMaxTempo); }
  double playedSpeed() const { return std::clamp(speed, kMinRubberband, kMaxRubberband); }
  // How much source time one second of output covers: the rate the filters play, so that
  // positions follow the sound even where a setting lies beyond a filter's range.
  double rate() const { return playedTempo() * playedSpeed(); }
};
