/*
 * Sizes scroll bars and places their thumb. of keeps the struct's defaults unless the bar is
 * always shown, and thumb maps a range, page and position to pixels along a track.
 */
#include "ui/theme/style/scrollbar_metrics.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

ScrollbarMetrics ScrollbarMetrics::of(Qt::Orientation orientation, bool always) {
  ScrollbarMetrics metrics;
  if (!always) return metrics;
  if (orientation == Qt::Vertical) {
    metrics.extent = 10;
    metrics.thickness = 8;
    metrics.radius = 4;
  } else {
    metrics.extent = 6;
    metrics.thickness = 4;
    metrics.radius = 2;
  }
  return metrics;
}

ThumbSpan ScrollbarMetrics::thumb(int trackLength, int minimum, int maximum, int pageStep, int position,
                                  bool upsideDown) const {
  trackLength = std::max(0, trackLength);
  if (maximum <= minimum) return {0, trackLength};
  const double range = double(maximum) - double(minimum);
  const double page = std::max(0, pageStep);
  // The thumb's share of the track is page / (range + page): a track of 100 with range 0..300 and
  // page 100 gives 25.
  int length = int(std::lround(page * trackLength / (range + page)));
  // Never shorter than minThumb unless the track itself is shorter.
  length = std::clamp(length, std::min(minThumb, trackLength), trackLength);
  const int travel = trackLength - length;
  const double fraction = std::clamp((double(position) - minimum) / range, 0.0, 1.0);
  int offset = int(std::lround(fraction * travel));
  // Mirrored for inverted bars, measured from the other end of the travel.
  if (upsideDown) offset = travel - offset;
  return {offset, length};
}
