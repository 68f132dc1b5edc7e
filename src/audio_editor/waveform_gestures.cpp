/*
 * Turns pointer events into window, selection and play-line changes through the callbacks, reading
 * the window, length and selection from the last setInputs call. A drag keeps an anchor from
 * dragStart and reports the range between it and the pointer on each dragUpdate. A second pointer
 * turns the drag into a pinch that scales the span held at its start, and dragEnd clears both.
 */
#include "audio_editor/waveform_gestures.h"

#include <algorithm>
#include <cmath>

// Held at 1 or more so pan and msAt never divide by zero.
void WaveformGestures::setWidth(double width) { _width = std::max(width, 1.0); }

void WaveformGestures::tap(double x) {
  _callbacks.onSelect(std::nullopt);
  _callbacks.onMove(_view().msAt(x));
}

void WaveformGestures::dragStart(double x, int pointers) {
  if (pointers > 1) {
    _startPinch(x);
    return;
  }
  const WaveformGeometry::View view = _view();
  const qint64 ms = view.msAt(x);
  const std::optional<SoundRange>& selection = _inputs.selection;
  // Grabbing the start edge anchors the end, so the drag moves the start, and the other way round;
  // when both edges are within reach, the start edge wins.
  if (selection && std::abs(view.xOf(selection->start) - x) < kEdgeGrabPx)
    _anchor = selection->end;
  else if (selection && std::abs(view.xOf(selection->end) - x) < kEdgeGrabPx)
    _anchor = selection->start;
  else
    _anchor = ms;
}

void WaveformGestures::_startPinch(double x) {
  _pinching = true;
  _pinchStartSpan = _inputs.window.span();
  _pinchFocus = _view().msAt(x);
}

void WaveformGestures::dragUpdate(double x, int pointers, double scale) {
  if (pointers > 1 || _pinching) {
    // A pinch may begin in the middle of a drag, when a second pointer arrives, so it starts here
    // from the current x.
    if (!_pinching || !_pinchStartSpan) _startPinch(x);
    // Spreading the fingers shrinks the span: scale 2 on a 4000 ms start gives 2000 ms. Scale is
    // floored so it never divides by zero.
    const qint64 span = std::llround(double(*_pinchStartSpan) / std::max(scale, 1e-6));
    _callbacks.onWindow(_view().zoomTo(span, _pinchFocus, x));
    return;
  }
  // No anchor means no one-pointer drag has begun since the last dragEnd.
  if (!_anchor) return;
  const qint64 ms = _view().msAt(x);
  const qint64 from = std::min(*_anchor, ms);
  _callbacks.onSelect(SoundRange{from, std::max(*_anchor, ms)});
  _callbacks.onMove(from);
}

void WaveformGestures::dragEnd() {
  // Reads the selection last given by setInputs, so a drag whose selection came to less than 20 ms
  // ends with none.
  if (!_pinching && (!_inputs.selection || _inputs.selection->span() < kShortestSelectionMs))
    _callbacks.onSelect(std::nullopt);
  _anchor.reset();
  _pinchStartSpan.reset();
  _pinching = false;
}

void WaveformGestures::wheel(double x, double deltaY) {
  // A step down zooms out by 1.25 and a step up zooms in by 0.8, keeping the time under the
  // pointer in place.
  const double factor = deltaY > 0 ? 1.25 : 0.8;
  const WaveformGeometry::View view = _view();
  _callbacks.onWindow(view.zoomTo(std::llround(double(_inputs.window.span()) * factor), view.msAt(x), x));
}

void WaveformGestures::pan(double pixels) {
  // Pixels become milliseconds at the window's scale: 100 px of an 800 px view showing 4000 ms
  // shifts the window by 500 ms.
  const qint64 delta = std::llround(pixels / _width * double(_inputs.window.span()));
  _callbacks.onWindow(WaveformGeometry::shiftedBy(_inputs.window, _inputs.lengthMs, delta));
}
