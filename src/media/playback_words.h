#pragma once

#include <QString>

#include <array>
#include <chrono>

// The speeds a player's speed button goes through, in order, back to the first
// after the last.
inline constexpr std::array<double, 6> kPlaybackSpeeds{1.0, 1.25, 1.5, 1.75, 2.0, 0.75};

// The speed after `speed` in the cycle; a speed outside it gives the first.
double nextPlaybackSpeed(double speed);
// "1×", "1.25×", "1.5×", "0.75×": whole numbers without decimals, else two
// decimals less one trailing zero.
QString playbackSpeedLabel(double speed);
// "0:09", "1:05", "65:00": whole minutes, unpadded and never wrapped into
// hours, then the seconds.
QString playbackClock(std::chrono::milliseconds time);
