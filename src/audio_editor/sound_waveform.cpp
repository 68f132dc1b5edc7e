/*
 * Two widgets that draw the same WaveformInputs through a SoundWavePainter: the large view draws
 * only its window, and the overview draws the whole sound with the window outlined. Each builds a
 * new painter when its inputs or the theme change and calls update() only when that painter would
 * draw something different. The large view also turns mouse, wheel and pinch events into
 * WaveformGestures calls, so the gestures object must first get the width (resizeEvent) and the
 * window, length and selection (setInputs). The overview instead works out a new window itself and
 * hands it to its callback.
 */
#include "audio_editor/sound_waveform.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/themed.h"

#include <QApplication>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

#include <cmath>

namespace {
// A wheel notch of 120 eighths of a degree moves the window by this many pixels of the view.
constexpr double kPanPixelsPerNotch = 48;

// The selection is the primary colour at the token's opacity, the play line and the window outline
// use the error colour, and the background falls back to surface when the scheme has no valid
// surfaceContainerHighest.
SoundWavePainter::Colors waveColors(QColor wave) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QColor selection = scheme.primary;
  selection.setAlphaF(float(kelvo_tokens::kSelectionFillOpacity));
  const QColor background = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
  return {wave, selection, scheme.error, background};
}

QColor overviewWave() {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}
}  // namespace

SoundWaveform::SoundWaveform(WaveformGestures::Callbacks callbacks, QWidget* parent)
    : QWidget(parent), _gestures(std::move(callbacks)) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Waveform"));
  // Taller windows give it the room the tools below leave over.
  setMinimumHeight(kelvo_tokens::kWaveformHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  grabGesture(Qt::PinchGesture);
  // The painter is rebuilt from the stored inputs, so a theme change repaints with new colours
  // without needing new inputs.
  Themed::follow(this, [this] { _setPainter(_painterFor(_inputs)); });
}

QSize SoundWaveform::sizeHint() const { return {400, kelvo_tokens::kWaveformHeight}; }

// The range is the window, so only the part in view is drawn; no outline is set here, because only
// the overview draws one.
SoundWavePainter SoundWaveform::_painterFor(const WaveformInputs& inputs) const {
  SoundWavePainter painter;
  painter.peaks = inputs.peaks;
  painter.range = inputs.window;
  painter.playMs = inputs.playMs;
  painter.selection = inputs.selection;
  painter.colors = waveColors(AppTheme::instance().scheme().primary);
  return painter;
}

void SoundWaveform::setInputs(const WaveformInputs& inputs) {
  _inputs = inputs;
  // The gestures get their own copy of window, length and selection, so taps and drags work on
  // what is drawn now.
  _gestures.setInputs({inputs.window, inputs.lengthMs, inputs.selection});
  _setPainter(_painterFor(inputs));
}

void SoundWaveform::_setPainter(SoundWavePainter painter) {
  // shouldRepaint compares only the wave colour, so the full colour comparison is what catches a
  // theme change that alters only the selection, line or background.
  const bool repaint = painter.shouldRepaint(_painter) || painter.colors != _painter.colors;
  _painter = std::move(painter);
  if (repaint) update();
}

void SoundWaveform::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  _painter.paint(painter, QSizeF(width(), height()));
}

void SoundWaveform::resizeEvent(QResizeEvent* event) {
  // The gestures need the width before any event can arrive at the new size.
  _gestures.setWidth(width());
  QWidget::resizeEvent(event);
}

void SoundWaveform::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  // A press only records where it happened; it becomes a drag only after the pointer moves
  // startDragDistance (Manhattan) away. With a distance of 10, moving 6 right and 5 down sums to
  // 11 and starts a drag.
  _pressedAt = event->position();
  _dragging = false;
}

void SoundWaveform::mouseMoveEvent(QMouseEvent* event) {
  if (!_pressedAt) return;
  if (!_dragging) {
    if ((event->position() - *_pressedAt).manhattanLength() < QApplication::startDragDistance()) return;
    _dragging = true;
    // The drag starts at the press position, not the current one, so it begins where the button
    // went down; pinches use these same calls with 2 in place of 1.
    _gestures.dragStart(_pressedAt->x(), 1);
  }
  _gestures.dragUpdate(event->position().x(), 1);
}

void SoundWaveform::mouseReleaseEvent(QMouseEvent* event) {
  // Releases with no recorded press are ignored, including those after a pinch has cleared
  // _pressedAt; a release that never became a drag counts as a tap.
  if (!_pressedAt || event->button() != Qt::LeftButton) return;
  if (_dragging)
    _gestures.dragEnd();
  else
    _gestures.tap(event->position().x());
  _pressedAt.reset();
  _dragging = false;
}

void SoundWaveform::wheelEvent(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  const QPoint pixels = event->pixelDelta();
  const bool sideways = std::abs(angle.x()) > std::abs(angle.y());
  if ((event->modifiers() & Qt::ShiftModifier) || sideways) {
    // Some systems turn Shift+wheel into a sideways scroll; either way it moves the window.
    const int along = sideways ? (pixels.x() ? pixels.x() : angle.x()) : angle.y();
    // A sideways pixel delta is used as is; otherwise angle units are scaled, so a Shift+wheel of
    // 240 gives 240 / 120 × 48 = 96 pixels and pan(-96).
    const double moved = (sideways && pixels.x()) ? double(along) : double(along) / 120.0 * kPanPixelsPerNotch;
    _gestures.pan(-moved);
  } else if (angle.y() != 0) {
    // Qt's delta is positive away from the user; scrolling towards the user zooms out.
    _gestures.wheel(event->position().x(), -angle.y());
  }
  // Accepted even when nothing was done, so the wheel never passes on to the parent.
  event->accept();
}

bool SoundWaveform::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      const double x = gesture->position().x();
      if (!_gestures.pinching()) {
        _pinchScale = 1;
        _gestures.dragStart(x, 2);
      }
      // Each native step gives a relative change, so the scale is their running product: steps of
      // 0.1 and 0.1 give 1.1, then 1.21.
      _pinchScale *= 1 + gesture->value();
      _gestures.dragUpdate(x, 2, _pinchScale);
      return true;
    }
    // An end with no pinch under way falls through to QWidget::event.
    if (gesture->gestureType() == Qt::EndNativeGesture && _gestures.pinching()) {
      _gestures.dragEnd();
      return true;
    }
  }
  if (event->type() == QEvent::Gesture) {
    auto* gestures = static_cast<QGestureEvent*>(event);
    if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
      // The pinch centre is in global coordinates, and its totalScaleFactor is already cumulative,
      // unlike the native steps above.
      const double x = mapFromGlobal(pinch->centerPoint()).x();
      if (pinch->state() == Qt::GestureStarted) _gestures.dragStart(x, 2);
      _gestures.dragUpdate(x, 2, pinch->totalScaleFactor());
      if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled) _gestures.dragEnd();
      // Clearing the press keeps a later mouse release from ending as a tap or drag.
      _pressedAt.reset();
      return true;
    }
  }
  return QWidget::event(event);
}

SoundOverview::SoundOverview(std::function<void(SoundRange)> onWindow, QWidget* parent)
    : QWidget(parent), _onWindow(std::move(onWindow)) {
  setAccessibleName(QStringLiteral("Overview"));
  setFixedHeight(kelvo_tokens::kOverviewHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Re-applying the stored inputs rebuilds the colours for the new theme.
  Themed::follow(this, [this] { setInputs(_inputs); });
}

QSize SoundOverview::sizeHint() const { return {400, kelvo_tokens::kOverviewHeight}; }

void SoundOverview::setInputs(const WaveformInputs& inputs) {
  _inputs = inputs;
  SoundWavePainter painter;
  painter.peaks = inputs.peaks;
  // The overview always spans the whole sound and outlines the large view's window inside it.
  painter.range = {0, inputs.lengthMs};
  painter.playMs = inputs.playMs;
  painter.selection = inputs.selection;
  painter.window = inputs.window;
  painter.colors = waveColors(overviewWave());
  const bool repaint = painter.shouldRepaint(_painter) || painter.colors != _painter.colors;
  _painter = std::move(painter);
  if (repaint) update();
}

void SoundOverview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  _painter.paint(painter, QSizeF(width(), kelvo_tokens::kOverviewHeight));
}

void SoundOverview::_moveTo(double x) {
  // Only the callback is told; the overview's own window changes when setInputs is next called.
  _onWindow(WaveformGeometry::overviewMoveTo(_inputs.window, _inputs.lengthMs, width(), x));
}

// The press is accepted so that it does not pass to the parent; the window moves while dragging
// and at release, so a plain tap moves it once.
void SoundOverview::mousePressEvent(QMouseEvent* event) { event->accept(); }

void SoundOverview::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) _moveTo(event->position().x());
}

void SoundOverview::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _moveTo(event->position().x());
}
