/*
 * Draws a busy indicator as an arc that a looping animation turns and stretches. The animation
 * runs only while the widget is shown and motion is enabled; each value change repaints. The
 * colour falls back to the theme's primary when none is set, and a theme change repaints it.
 */
#include "ui/kit/kelvo_busy_dot.h"

#include "ui/kit/motion.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {
constexpr int kPeriodMs = 1400;
}  // namespace

KelvoBusyDot::KelvoBusyDot(double size, QColor colour, QWidget* parent)
    : QWidget(parent), _colour(colour), _spin(new QVariantAnimation(this)) {
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(tr("Busy"));
  _spin->setStartValue(0.0);
  _spin->setEndValue(1.0);
  _spin->setDuration(kPeriodMs);
  // A loop count of -1 repeats without end until hideEvent stops it.
  _spin->setLoopCount(-1);
  connect(_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&AppTheme::instance(), &ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

QColor KelvoBusyDot::ink() const { return _colour.isValid() ? _colour : AppTheme::instance().scheme().primary; }

void KelvoBusyDot::setColour(const QColor& colour) {
  if (colour == _colour) return;
  _colour = colour;
  update();
}

void KelvoBusyDot::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // With motion off it never starts, and paintEvent draws the resting arc.
  if (Motion::enabled()) _spin->start();
}

void KelvoBusyDot::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _spin->stop();
}

void KelvoBusyDot::paintEvent(QPaintEvent*) {
  // The arc turns once per period while its length breathes between a short and a long
  // stroke; with motion off it rests as a three-quarter arc.
  const double phase = _spin->state() == QAbstractAnimation::Running ? _spin->currentValue().toDouble() : 0.0;
  // A cosine ease from 0 at phase 0 to 1 at phase 0.5 and back, so the span moves from 40° to 270°
  // and back once per period.
  const double breath = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * phase);
  const double span = _spin->state() == QAbstractAnimation::Running ? 40 + 230 * breath : 270;
  // The start angle falls by 720° over one 1400 ms period.
  const double start = 90 - phase * 360 * 2;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(ink(), kStroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const double inset = kStroke / 2;
  const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // Qt counts arc angles in sixteenths of a degree; the negative span sweeps clockwise from the
  // start, and 90° is the top.
  painter.drawArc(ring, static_cast<int>(start * 16), static_cast<int>(-span * 16));
}
