/*
 * Builds the pyramid once in the constructor and answers range maxima from it. Each level halves
 * the one below, and loudest climbs the levels like a segment tree, taking the odd ends of the
 * range at each level.
 */
#include "audio_editor/peak_pyramid.h"

#include <algorithm>

PeakPyramid::PeakPyramid(QList<float> peaks) : _peaks(std::move(peaks)) {
  const float* below = _peaks.constData();
  qsizetype count = _peaks.size();
  while (count > 1) {
    std::vector<float> level(std::size_t((count + 1) / 2));
    for (qsizetype i = 0; i + 1 < count; i += 2) level[std::size_t(i / 2)] = std::max(below[i], below[i + 1]);
    // An odd count carries its last peak up alone, so five peaks make levels of 3, 2 and 1.
    if (count % 2) level.back() = below[count - 1];
    _levels.push_back(std::move(level));
    below = _levels.back().data();
    count = qsizetype(_levels.back().size());
  }
}

float PeakPyramid::loudest(qsizetype first, qsizetype last) const {
  // Out-of-range bounds are clamped; an empty or reversed range returns 0.
  first = std::max<qsizetype>(first, 0);
  last = std::min(last, _peaks.size());
  float level = 0;
  const float* row = _peaks.constData();
  // Climbs the levels, taking the runs at both ends that the next level up would only half cover.
  for (std::size_t up = 0; first < last; ++up) {
    if (first & 1) level = std::max(level, row[first++]);
    if (last & 1) level = std::max(level, row[--last]);
    first >>= 1;
    last >>= 1;
    if (first >= last || up >= _levels.size()) break;
    row = _levels[up].data();
  }
  return level;
}
