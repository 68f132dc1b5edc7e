#pragma once

#include <QtGlobal>

#include <atomic>

// The input level as the recorder reports it: the loudest sample since the last reading,
// in decibels relative to full scale, never below kFloorDb. The capture thread feeds it and
// the UI thread reads it; an atomic is all they share.
class LevelMeter {
public:
  static constexpr double kFloorDb = -60.0;

  void feed(const qint16* samples, qsizetype count);
  // Puts the level since the last take into db; false when no sound came meanwhile.
  bool take(double& db);

  static double toDb(int peak);

private:
  std::atomic<int> _peak{-1};  // -1: nothing captured since the last take
};
