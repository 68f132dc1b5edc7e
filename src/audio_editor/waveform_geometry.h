#pragma once

#include "audio_editor/sound_range.h"

#include "audio_editor/peak_pyramid.h"

// Where times lie on a waveform and how zooming moves the visible window, apart from any
// widget. Horizontal positions are logical pixels from the view's left edge.
namespace WaveformGeometry {

// No zoom shows less than this, unless the sound itself is shorter.
inline constexpr qint64 kNarrowestMs = 200;

// The visible window of a sound across a view of `width` pixels (at least 1).
struct View {
  SoundRange window;
  qint64 lengthMs = 0;
  double width = 1;

  // The millisecond under x, rounded and clamped to the sound.
  qint64 msAt(double x) const;
  // The x of a millisecond; outside 0 … width when the time is out of view.
  double xOf(qint64 ms) const;
  // A window of `span` (held between the narrowest zoom and the whole sound) that keeps
  // focusMs under x.
  SoundRange zoomTo(qint64 span, qint64 focusMs, double x) const;
};

// The overview's window, keeping its span, centred on x of an overview `width` wide that
// shows the whole sound; never before 0 nor past the end.
SoundRange overviewMoveTo(SoundRange window, qint64 lengthMs, double width, double x);
// The zoom buttons: the span times factor, around the window's centre.
SoundRange zoomAroundCentre(SoundRange window, qint64 lengthMs, double factor);
// A window moved to start at ms, keeping its span, within the sound.
SoundRange startingAt(SoundRange window, qint64 lengthMs, qint64 ms);
// A window moved sideways by `deltaMs`, keeping its span, within the sound.
SoundRange shiftedBy(SoundRange window, qint64 lengthMs, qint64 deltaMs);

// The level a pixel column shows: the loudest peak of the 10 ms stretches it covers, drawing
// `range` across `width` pixels from an envelope of `peaksPerSecond` values.
float columnLevel(const PeakPyramid& peaks, int peaksPerSecond, SoundRange range, double width, int x);

}  // namespace WaveformGeometry
