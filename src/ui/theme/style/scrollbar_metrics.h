#pragma once

#include <Qt>

// Where a scroll bar's thumb lies along its track, in pixels from the track's start.
struct ThumbSpan {
  int offset = 0;
  int length = 0;

  bool operator==(const ThumbSpan&) const = default;
};

// Sizes of a scroll bar. Every bar keeps its thumb and track visible; the bars of
// AlwaysScrollbar are wider and leave a gap between the content and the bar.
struct ScrollbarMetrics {
  int extent = 4;       // the space the bar takes across
  int thickness = 4;    // the drawn track and thumb across, flush with the far edge
  double radius = 2;
  int marginAlong = 2;  // empty space at both ends of the track
  int minThumb = 18;

  static constexpr double kThumbOpacity = 0.45;
  static constexpr double kTrackOpacity = 0.06;

  static ScrollbarMetrics of(Qt::Orientation orientation, bool always);

  // The thumb on a track of trackLength for a range minimum..maximum showing pageStep at
  // position. With nothing to scroll the thumb fills the track.
  ThumbSpan thumb(int trackLength, int minimum, int maximum, int pageStep, int position,
                  bool upsideDown) const;
};
