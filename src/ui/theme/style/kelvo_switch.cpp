/*
 * Draws and animates a checkable switch. Every change of check state, whether set from code
 * (checkStateSet) or by a click (nextCheckState), goes through slideTo, which animates the thumb
 * from wherever it is now. paintEvent reads the thumb's place from thumbProgress and its colours
 * from SwitchLook::of for the current scheme and state. Each animation step and each theme change
 * triggers a repaint. In left-to-right layouts the track sits at the right edge with the text
 * before it; right-to-left mirrors both.
 */
#include "ui/theme/style/kelvo_switch.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/style/selection_look.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
// Gap in pixels between the text and the track; sizeHint adds it and paintEvent leaves it out of
// the text's rectangle.
constexpr int kTextSpacing = 16;
constexpr int kSlideMs = 150;

// A check mark with round caps and joins, in a box of the given side.
void paintRoundedCheck(QPainter& painter, const QPointF& centre, double side, const QColor& colour) {
  // The mark is laid out on a 24-unit grid scaled to side: for side 16 a unit is about 0.667 px,
  // so the pen is about 1.73 px wide.
  const double unit = side / 24.0;
  const QPointF origin = centre - QPointF(side / 2, side / 2);
  QPainterPath mark;
  mark.moveTo(origin + QPointF(5.0, 12.5) * unit);
  mark.lineTo(origin + QPointF(9.5, 17.0) * unit);
  mark.lineTo(origin + QPointF(19.0, 7.5) * unit);
  painter.setPen(QPen(colour, 2.6 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(mark);
}
}  // namespace

KelvoSwitch::KelvoSwitch(QWidget* parent) : KelvoSwitch(QString(), parent) {}

KelvoSwitch::KelvoSwitch(const QString& text, QWidget* parent)
    : QAbstractButton(parent), _slide(new QVariantAnimation(this)) {
  setText(text);
  setCheckable(true);
  // Without this attribute no hover enter or leave events arrive, and event() could not repaint
  // for the hover halo.
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  _slide->setDuration(kSlideMs);
  _slide->setEasingCurve(QEasingCurve::OutCubic);
  // Both ends start at 0 so the animation holds a defined value before its first run;
  // thumbProgress reads it only while it is running.
  _slide->setStartValue(0.0);
  _slide->setEndValue(0.0);
  // Each animation step repaints, and paintEvent picks up the new value through thumbProgress.
  connect(_slide, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  // Colours are read from the scheme at paint time, so a repaint is all a theme change needs.
  connect(&AppTheme::instance(), &ChangeNotifier::changed, this, qOverload<>(&QWidget::update));
}

QSize KelvoSwitch::sizeHint() const {
  const int height = int(SwitchLook::kHaloDiameter);
  // Track width plus the halo's overhang past the track's ends: 52 + (40 - 32) = 60 px before any
  // text.
  int width = int(SwitchLook::kTrackWidth) + int(SwitchLook::kHaloDiameter - SwitchLook::kTrackHeight);
  if (!text().isEmpty()) width += fontMetrics().horizontalAdvance(text()) + kTextSpacing;
  // At least the halo's 40 px high, taller if the font needs it.
  return {width, std::max(height, fontMetrics().height())};
}

QSize KelvoSwitch::minimumSizeHint() const { return sizeHint(); }

QRectF KelvoSwitch::trackRect() const {
  // The halo round the thumb needs room beyond the track's ends.
  const double inset = (SwitchLook::kHaloDiameter - SwitchLook::kTrackHeight) / 2;
  // inset = (40 - 32) / 2 = 4. In left-to-right the track ends 4 px before the right edge; in
  // right-to-left it spans 4 to 56.
  const double right = isRightToLeft() ? inset + SwitchLook::kTrackWidth : width() - inset;
  return {right - SwitchLook::kTrackWidth, (height() - SwitchLook::kTrackHeight) / 2, SwitchLook::kTrackWidth,
          SwitchLook::kTrackHeight};
}

double KelvoSwitch::thumbProgress() const {
  // While sliding, the animated value is returned; otherwise the settled end for the check state,
  // so a stopped animation never leaves a stale position.
  return _slide->state() == QAbstractAnimation::Running ? _slide->currentValue().toDouble() : (isChecked() ? 1.0 : 0.0);
}

void KelvoSwitch::slideTo(bool on) {
  // Read before stop(): once stopped, thumbProgress would report the new state's end, and a
  // reversal in mid-slide would jump instead of turning back from where the thumb is.
  const double from = thumbProgress();
  _slide->stop();
  // A hidden switch skips the animation and is painted at its settled end when next shown.
  if (!isVisible()) {
    update();
    return;
  }
  _slide->setStartValue(from);
  _slide->setEndValue(on ? 1.0 : 0.0);
  _slide->start();
}

void KelvoSwitch::checkStateSet() {
  QAbstractButton::checkStateSet();
  slideTo(isChecked());
}

void KelvoSwitch::nextCheckState() {
  QAbstractButton::nextCheckState();
  slideTo(isChecked());
}

// The whole widget is clickable, the text and the halo's margin included, not only the track.
bool KelvoSwitch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

bool KelvoSwitch::event(QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
  return QAbstractButton::event(event);
}

void KelvoSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ColorScheme& scheme = AppTheme::instance().scheme();
  SelectionState state;
  state.checked = isChecked();
  state.enabled = isEnabled();
  // Keyboard focus shows the same halo as hovering, but only when focus arrived from the keyboard.
  state.hovered = underMouse() || (hasFocus() && testAttribute(Qt::WA_KeyboardFocusChange));
  state.pressed = isDown();
  const SwitchLook look = SwitchLook::of(scheme, state);

  const QRectF track = trackRect();
  painter.setPen(look.trackBorder.alpha() ? QPen(look.trackBorder, SwitchLook::kTrackBorder) : Qt::NoPen);
  painter.setBrush(look.track);
  // The border is drawn inset by half its pen width so the stroke stays inside the track; a radius
  // of half the height makes the ends round.
  const double half = SwitchLook::kTrackBorder / 2;
  painter.drawRoundedRect(track.adjusted(half, half, -half, -half), track.height() / 2 - half, track.height() / 2 - half);

  double progress = thumbProgress();
  if (isRightToLeft()) progress = 1 - progress;
  // Thumb centre travels from left + 16 to left + 36 on the 52 by 32 track: travel = 52 - 32 = 20.
  const double travel = track.width() - track.height();
  const QPointF centre(track.left() + track.height() / 2 + travel * progress, track.center().y());
  if (look.stateLayer.alpha()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.stateLayer);
    painter.drawEllipse(centre, SwitchLook::kHaloDiameter / 2, SwitchLook::kHaloDiameter / 2);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(look.thumb);
  painter.drawEllipse(centre, look.thumbDiameter / 2, look.thumbDiameter / 2);
  // SwitchLook gives a non-transparent icon only when the switch is on.
  if (look.icon.alpha()) paintRoundedCheck(painter, centre, SwitchLook::kIconSize, look.icon);

  if (!text().isEmpty()) {
    // The text takes the side away from the track, less the spacing.
    const QRectF textRect = isRightToLeft()
                                ? QRectF(track.right() + kTextSpacing, 0, width() - track.right() - kTextSpacing, height())
                                : QRectF(0, 0, track.left() - kTextSpacing, height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextShowMnemonic, text());
  }
}
