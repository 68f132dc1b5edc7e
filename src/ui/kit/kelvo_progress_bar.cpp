/*
 * Paints a 4-pixel rounded track, then on top either a fill in proportion to the value or, with no
 * value, a moving stretch driven by a looping animation. setValue, showEvent and hideEvent all
 * pass through followSweep, so the animation runs only while there is no value, the widget is
 * visible and Motion is enabled. Each animation tick and each theme change only schedules a
 * repaint, and paintEvent reads the animation's current value to place the stretch.
 */
#include "ui/kit/kelvo_progress_bar.h"

#include "ui/kit/motion.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr int kHeight = 4;
constexpr int kSweepMs = 1600;
constexpr double kSweepShare = 0.3;  // of the track, for the moving stretch
}  // namespace

KelvoProgressBar::KelvoProgressBar(QWidget* parent) : QWidget(parent), _sweep(new QVariantAnimation(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAccessibleName(tr("Progress"));
  _sweep->setStartValue(0.0);
  _sweep->setEndValue(1.0);
  _sweep->setDuration(kSweepMs);
  // A loop count of -1 repeats forever, so the sweep ends only when followSweep or hideEvent stops
  // it.
  _sweep->setLoopCount(-1);
  connect(_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void KelvoProgressBar::setValue(std::optional<double> value) {
  // Clamping before the comparison makes 1.4 and 1.0 the same value, so setting either one twice
  // causes no repaint.
  if (value) value = std::clamp(*value, 0.0, 1.0);
  if (value == _value) return;
  _value = value;
  followSweep();
  update();
}

QSize KelvoProgressBar::sizeHint() const { return {120, kHeight}; }

void KelvoProgressBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  followSweep();
}

void KelvoProgressBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _sweep->stop();
}

void KelvoProgressBar::followSweep() {
  const bool sweeping = !_value && isVisible() && Motion::enabled();
  // Checking the state keeps a running sweep from restarting at zero whenever followSweep is
  // called again, for example on a second show.
  if (sweeping && _sweep->state() != QAbstractAnimation::Running) _sweep->start();
  if (!sweeping) _sweep->stop();
}

void KelvoProgressBar::setFillRole(ColorRole role) {
  _fillRole = role;
  update();
}

void KelvoProgressBar::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF track(0, (height() - kHeight) / 2.0, width(), kHeight);
  const double radius = kHeight / 2.0;
  painter.setBrush(scheme.surfaceContainerHighest);
  painter.drawRoundedRect(track, radius, radius);

  QRectF fill = track;
  if (_value) {
    fill.setWidth(track.width() * *_value);
  } else {
    // The stretch enters at the left and leaves at the right; with motion off it rests
    // at the start.
    const double phase = _sweep->state() == QAbstractAnimation::Running ? _sweep->currentValue().toDouble() : 0.0;
    const double stretch = track.width() * kSweepShare;
    // Example: on a track 100 wide the stretch is 30; phase 0 puts its left edge at -30 (just off
    // the left end), phase 0.5 at 35, and phase 1 at 100 (just off the right end).
    const double left = -stretch + phase * (track.width() + stretch);
    // The stretch is clipped to the track on both sides, so near the ends only its visible part is
    // drawn.
    fill = QRectF(std::max(0.0, left), track.top(), 0, kHeight);
    fill.setRight(std::min(track.right(), left + stretch));
  }
  // A value of 0, or a stretch wholly outside the track, leaves nothing to draw.
  if (fill.width() <= 0) return;
  // _fillRole points to a ColorScheme member, so the colour is looked up in the current scheme at
  // each paint and follows a theme change.
  painter.setBrush(scheme.*_fillRole);
  painter.drawRoundedRect(fill, radius, radius);
}
