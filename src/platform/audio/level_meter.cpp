/*
 * Holds the loudest sample since the last take in one atomic; take resets it to -1 and converts to
 * dBFS.
 */
#include "platform/audio/level_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void LevelMeter::feed(const qint16* samples, qsizetype count) {
  int peak = 0;
  for (qsizetype i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(samples[i])));
  int seen = _peak.load(std::memory_order_relaxed);
  // Only raises the peak; a failed exchange reloads seen.
  while (seen < peak && !_peak.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
  }
}

bool LevelMeter::take(double& db) {
  const int peak = _peak.exchange(-1, std::memory_order_relaxed);
  if (peak < 0) return false;
  db = toDb(peak);
  return true;
}

double LevelMeter::toDb(int peak) {
  if (peak <= 0) return kFloorDb;
  // 16384 gives about -6 dB.
  return std::clamp(20.0 * std::log10(peak / 32768.0), kFloorDb, 0.0);
}
