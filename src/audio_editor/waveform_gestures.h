#pragma once

#include "audio_editor/waveform_geometry.h"

#include <functional>
#include <optional>

// What the pointer does on the large waveform, apart from the widget that feels it: taps
// put the play line, drags select (or move an edge of the selection), pinches and the wheel
// zoom. It holds only the gesture under way; the window, the selection and the play line
// belong to the page, which gives them before every event and hears each change.
class WaveformGestures {
 public:
  // Pressing this close to an edge of the selection moves that edge.
  static constexpr double kEdgeGrabPx = 24;
  // A drag that selects less than this ends with no selection.
  static constexpr qint64 kShortestSelectionMs = 20;

  struct Inputs {
    SoundRange window;
    qint64 lengthMs = 0;
    std::optional<SoundRange> selection;
  };
  struct Callbacks {
    std::function<void(SoundRange)> onWindow;
    std::function<void(std::optional<SoundRange>)> onSelect;
    std::function<void(qint64)> onMove;
  };

  explicit WaveformGestures(Callbacks callbacks) : _callbacks(std::move(callbacks)) {}

  void setInputs(Inputs inputs) { _inputs = inputs; }
  const Inputs& inputs() const { return _inputs; }
  // The view's width in pixels, at least 1.
  void setWidth(double width);
  double width() const { return _width; }

  void tap(double x);
  void dragStart(double x, int pointers);
  // `scale` is a pinch's spread against its start; 1 for one pointer.
  void dragUpdate(double x, int pointers, double scale = 1.0);
  void dragEnd();
  // A wheel step: scrolling down (a positive delta) zooms out around the pointer.
  void wheel(double x, double deltaY);
  // A sideways swipe or Shift+wheel: the window moves by `pixels` of the view, keeping its
  // span, within the sound.
  void pan(double pixels);

  bool pinching() const { return _pinching; }

 private:
  WaveformGeometry::View _view() const { return {_inputs.window, _inputs.lengthMs, _width}; }
  void _startPinch(double x);

  Callbacks _callbacks;
  Inputs _inputs;
  double _width = 1;
  std::optional<qint64> _anchor;
  std::optional<qint64> _pinchStartSpan;
  qint64 _pinchFocus = 0;
  bool _pinching = false;
};
