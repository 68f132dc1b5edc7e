/*
 * Converts between pixels and milliseconds on a waveform and works out new visible windows for
 * zooming, panning and the overview, each clamped to lie within 0 … lengthMs. columnLevel maps one
 * pixel column to a run of envelope indices and asks the pyramid for its loudest value.
 */
#include "audio_editor/waveform_geometry.h"

#include <algorithm>
#include <cmath>

namespace WaveformGeometry {

qint64 View::msAt(double x) const {
  // This is a linear map: x at half the width of a window 1000 … 3000 gives 1000 + 0.5 × 2000 =
  // 2000 ms.
  const double ms = double(window.start) + x / width * double(window.span());
  return std::clamp<qint64>(std::llround(ms), 0, lengthMs);
}

double View::xOf(qint64 ms) const {
  // The span is held at 1 or more so an empty window does not divide by zero.
  return double(ms - window.start) / double(std::max<qint64>(window.span(), 1)) * width;
}

SoundRange View::zoomTo(qint64 span, qint64 focusMs, double x) const {
  // The lower bound is the narrowest zoom unless the sound is shorter; for a 150 ms sound, both
  // bounds are 150.
  span = std::clamp(span, std::min(lengthMs, kNarrowestMs), lengthMs);
  // Keeps focusMs at the same fraction x / width of the new span: focus 5000, x a quarter across,
  // span 2000 gives start 4500.
  const qint64 start = std::clamp<qint64>(std::llround(double(focusMs) - x / width * double(span)), 0, lengthMs - span);
  return {start, start + span};
}

SoundRange overviewMoveTo(SoundRange window, qint64 lengthMs, double width, double x) {
  const qint64 span = window.span();
  // Centres the window on x: x halfway across the overview of a 60000 ms sound, with span 10000,
  // wants start 25000.
  const double wanted = x / std::max(width, 1.0) * double(lengthMs) - double(span) / 2;
  // The upper bound is held at 0 or more, so a window as long as the sound starts at 0.
  const qint64 start = std::clamp<qint64>(std::llround(wanted), 0, std::max<qint64>(lengthMs - span, 0));
  return {start, start + span};
}

SoundRange zoomAroundCentre(SoundRange window, qint64 lengthMs, double factor) {
  // The upper bound is at least 1, so a sound of length 0 still clamps with a low bound no higher
  // than the high one.
  const qint64 span = std::clamp<qint64>(std::llround(double(window.span()) * factor), std::min(lengthMs, kNarrowestMs),
                                         std::max<qint64>(lengthMs, 1));
  const qint64 start =
      std::clamp<qint64>(window.start + window.span() / 2 - span / 2, 0, std::max<qint64>(lengthMs - span, 0));
  return {start, start + span};
}

SoundRange startingAt(SoundRange window, qint64 lengthMs, qint64 ms) {
  const qint64 span = window.span();
  const qint64 start = std::clamp<qint64>(ms, 0, std::max<qint64>(lengthMs - span, 0));
  return {start, start + span};
}

SoundRange shiftedBy(SoundRange window, qint64 lengthMs, qint64 deltaMs) {
  return startingAt(window, lengthMs, window.start + deltaMs);
}

float columnLevel(const PeakPyramid& peaks, int peaksPerSecond, SoundRange range, double width, int x) {
  const double span = double(std::max<qint64>(range.span(), 1));
  const double perPixel = span / width * peaksPerSecond / 1000.0;
  // The index under the column's left edge: a range starting at 2000 ms, 100 peaks per second and
  // 2 peaks per pixel give 200 + 3 × 2 = 206 for column 3.
  const qint64 first = qint64(std::floor(double(range.start) / 1000.0 * peaksPerSecond + x * perPixel));
  // Covers at least one index and stops at the pyramid's size; with 2 peaks per pixel, column 3
  // reads 206 … 208.
  const qint64 last =
      std::min<qint64>(peaks.size(), std::max<qint64>(qint64(std::ceil(double(first) + perPixel)), first + 1));
  return peaks.loudest(std::max<qint64>(first, 0), last);
}

}  // namespace WaveformGeometry
