/*
 * Draws the ticks and times that RulerMarks gives for the window, plus a downward triangle at the
 * play position, and turns clicks and drags into times for the onMove callback. setView stores the
 * window, length and play time and repaints only when one of them changed. Painting and labels()
 * both use _marks(), so the times reported are exactly the ones drawn.
 */
#include "audio_editor/time_ruler.h"

#include "audio_editor/ruler_marks.h"
#include "audio_editor/waveform_geometry.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/themed.h"
#include "ui/theme/typography.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// Labelled ticks rise 8 pixels from the bottom and the others 4; each time is written 3 pixels
// right of its tick.
constexpr double kLabelTick = 8;
constexpr double kSmallTick = 4;
constexpr double kLabelInset = 3;
constexpr double kPlayMark = 6;  // half the play line's triangle
}  // namespace

TimeRuler::TimeRuler(std::function<void(qint64)> onMove, QWidget* parent)
    : QWidget(parent), _onMove(std::move(onMove)) {
  setAccessibleName(QStringLiteral("Time ruler"));
  setToolTip(QStringLiteral("Click to put the play line there"));
  setFixedHeight(kelvo_tokens::kRulerHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  Themed::follow(this, [this] {
    // The font is reset on a theme change because label widths, and so which labels fit, depend on
    // it.
    setFont(Typography::font(TextRole::labelSmall));
    update();
  });
}

QSize TimeRuler::sizeHint() const { return {400, kelvo_tokens::kRulerHeight}; }

void TimeRuler::setView(SoundRange window, qint64 lengthMs, qint64 playMs) {
  if (window == _window && lengthMs == _lengthMs && playMs == _playMs) return;
  _window = window;
  _lengthMs = lengthMs;
  _playMs = playMs;
  update();
}

std::vector<RulerMarks::Mark> TimeRuler::_marks() const {
  std::vector<RulerMarks::Mark> marks =
      RulerMarks::marks(_window, width(), kelvo_tokens::kRulerLabelGap, kelvo_tokens::kRulerTickGap);
  const QFontMetricsF metrics(font());
  for (RulerMarks::Mark& mark : marks) {
    // A time that would run past the right edge is left out rather than cut.
    if (mark.x + kLabelInset + metrics.horizontalAdvance(mark.label) > width()) mark.label.clear();
  }
  return marks;
}

QStringList TimeRuler::labels() const {
  QStringList written;
  for (const RulerMarks::Mark& mark : _marks()) {
    if (!mark.label.isEmpty()) written << mark.label;
  }
  return written;
}

void TimeRuler::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double bottom = height();
  const QFontMetricsF metrics(font());
  const QColor ink = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
  painter.setPen(QPen(ink, 1));
  for (const RulerMarks::Mark& mark : _marks()) {
    // Putting the 1-pixel line at the pixel's centre keeps antialiasing from spreading it over two
    // columns.
    const double x = std::floor(mark.x) + 0.5;
    const bool labelled = !mark.label.isEmpty();
    painter.drawLine(QPointF(x, bottom - (labelled ? kLabelTick : kSmallTick)), QPointF(x, bottom));
    // The baseline sits at the ascent, so the text's top meets the ruler's top.
    if (labelled) painter.drawText(QPointF(x + kLabelInset, metrics.ascent()), mark.label);
  }
  // The width is kept at least 1, so View is never given zero.
  const WaveformGeometry::View view{_window, _lengthMs, double(std::max(width(), 1))};
  const double play = view.xOf(_playMs);
  // The triangle, 12 wide and 6 tall with its tip on the bottom edge, is drawn only when the play
  // time is in view.
  if (play >= 0 && play <= width()) {
    QPainterPath mark;
    mark.moveTo(play - kPlayMark, bottom - kPlayMark);
    mark.lineTo(play + kPlayMark, bottom - kPlayMark);
    mark.lineTo(play, bottom);
    mark.closeSubpath();
    painter.fillPath(mark, scheme.error);
  }
}

void TimeRuler::_moveTo(double x) {
  // Nothing moves for an empty sound or when no callback was given; x is clamped so that a drag
  // past either edge maps as if it were at that edge.
  if (_lengthMs <= 0 || !_onMove) return;
  const WaveformGeometry::View view{_window, _lengthMs, double(std::max(width(), 1))};
  _onMove(view.msAt(std::clamp(x, 0.0, double(width()))));
}

void TimeRuler::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The press moves the play line at once, and further moves with the left button held keep moving
  // it, so no release handler is needed.
  _moveTo(event->position().x());
}

void TimeRuler::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) _moveTo(event->position().x());
}
