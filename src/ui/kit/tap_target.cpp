/*
 * Gives every tap target its ink, its activation and its accessible interface. A mouse press and
 * release inside the target, or Space, Return or Enter, leads to activate(), which emits tapped
 * only while the target is tappable and enabled. The ink is a flat state layer, whichever is
 * strongest of hover, keyboard focus and pressed, plus a ripple whose size and opacity follow two
 * MotionValues; each change of those values repaints. An accessibility factory, installed once by
 * the first constructor, reports tappable targets as buttons with a press action and carries the
 * expanded state. Subclasses paint their own background, then call paintInk, which is clipped to
 * inkShape.
 */
#include "ui/kit/tap_target.h"

#include "ui/kit/motion.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/themed.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {
constexpr double kHoverOpacity = 0.08;
constexpr double kFocusOpacity = 0.10;
constexpr double kPressedOpacity = 0.10;
// The ripple's opacity is multiplied by the fade value, so it starts at 0.12 and falls to 0 after
// release.
constexpr double kRippleOpacity = 0.12;

// Role Button with its name from accessibleName(), and the fold state where there is one.
class TapTargetAccessible : public QAccessibleWidget {
public:
  explicit TapTargetAccessible(KelvoTapTarget* target) : QAccessibleWidget(target, QAccessible::Button) {}

  QAccessible::Role role() const override {
    // A target that is not tappable is reported as a Graphic, so assistive tools do not offer it
    // as a control.
    return target()->isTappable() ? QAccessible::Button : QAccessible::Graphic;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    // Only targets with an expanded state set become expandable; plain buttons keep the base
    // state.
    if (const std::optional<bool> expanded = target()->expandedState()) {
      state.expandable = true;
      state.expanded = *expanded;
      state.collapsed = !*expanded;
    }
    return state;
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    // Press is offered only while activate would act on it, and it is listed first.
    if (target()->isTappable() && target()->isEnabled()) names.prepend(pressAction());
    return names;
  }

  void doAction(const QString& name) override {
    if (name == pressAction() && target()->isTappable() && target()->isEnabled()) {
      target()->activate();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

private:
  KelvoTapTarget* target() const { return static_cast<KelvoTapTarget*>(widget()); }
};

QAccessibleInterface* tapTargetAccessible(const QString& className, QObject* object) {
  // Qt asks factories with each class name up an object's meta-object chain, so subclasses also
  // get this interface.
  if (className == QLatin1String("KelvoTapTarget") && object && object->isWidgetType()) {
    return new TapTargetAccessible(static_cast<KelvoTapTarget*>(object));
  }
  return nullptr;
}
}  // namespace

KelvoTapTarget::KelvoTapTarget(QWidget* parent)
    : QWidget(parent), _spread(new MotionValue(0, this)), _fade(new MotionValue(0, this)) {
  // A function-local static runs the lambda only once, on the first construction, so the factory
  // is installed a single time.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(tapTargetAccessible);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setTappable(true);
  connect(_spread, &MotionValue::valueChanged, this, qOverload<>(&QWidget::update));
  connect(_fade, &MotionValue::valueChanged, this, qOverload<>(&QWidget::update));
  Themed::follow(this, [this] { update(); });
}

void KelvoTapTarget::setTappable(bool tappable) {
  _tappable = tappable;
  // Tab focus only: a click does not take focus, but keyboard users can still reach the target.
  setFocusPolicy(tappable ? Qt::TabFocus : Qt::NoFocus);
  if (tappable) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
    // Turning tappability off mid-press clears the pressed state and hides any ripple at once, so
    // no highlight is left behind.
    _pressed = false;
    _fade->jumpTo(0);
  }
  update();
}

void KelvoTapTarget::setInkRole(ColorRole role) {
  _inkRole = role;
  update();
}

void KelvoTapTarget::setHoverHighlight(bool on) {
  _hoverHighlight = on;
  setAttribute(Qt::WA_Hover, on);
  update();
}

void KelvoTapTarget::setInkRadius(double radius) {
  _inkRadius = radius;
  update();
}

void KelvoTapTarget::setExpandedState(std::optional<bool> expanded) {
  if (_expanded == expanded) return;
  _expanded = expanded;
  if (QAccessible::isActive()) {
    QAccessible::State changed;
    // These flags say which states changed, not their new values; tools read the values back
    // through state().
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
}

void KelvoTapTarget::activate() {
  // The guard also covers callers other than the input handlers, such as the accessible press
  // action.
  if (!_tappable || !isEnabled()) return;
  emit tapped();
}

QPainterPath KelvoTapTarget::inkShape() const {
  const QRectF area = rect();
  // Example: a 40 px tall target with a negative radius gets corners of 20, a full pill.
  const double radius = _inkRadius < 0 ? area.height() / 2 : _inkRadius;
  QPainterPath shape;
  shape.addRoundedRect(area, radius, radius);
  return shape;
}

// The pointer-to-member picks the role's colour out of the current scheme on every call.
QColor KelvoTapTarget::inkColour() const { return AppTheme::instance().scheme().*_inkRole; }

void KelvoTapTarget::paintInk(QPainter& painter) {
  if (!_tappable || !isEnabled()) return;
  double layer = 0;
  if (_hoverHighlight && underMouse()) layer = kHoverOpacity;
  if (_keyboardFocus && hasFocus()) layer = std::max(layer, kFocusOpacity);
  // Layers do not add up; the strongest wins, so hovered (0.08) and pressed (0.10) together paint
  // 0.10.
  if (_pressed) layer = std::max(layer, kPressedOpacity);
  const double fade = _fade->value();
  if (layer <= 0 && fade <= 0) return;

  const QColor ink = inkColour();
  const QPainterPath shape = inkShape();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // Intersecting with any clip already set keeps the ripple inside the shape.
  painter.setClipPath(shape, Qt::IntersectClip);
  if (layer > 0) painter.fillPath(shape, withOpacity(ink, layer));
  if (fade > 0) {
    const QRectF area = rect();
    double farthest = 0;
    // At full spread the ripple reaches the farthest corner, so it covers the whole rect from any
    // origin. Example: 100×40 pressed at (10,20) gives √(90² + 20²) ≈ 92.2.
    for (const QPointF corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
      farthest = std::max(farthest, QLineF(_origin, corner).length());
    }
    const double radius = farthest * _spread->value();
    painter.setBrush(withOpacity(ink, kRippleOpacity * fade));
    painter.drawEllipse(_origin, radius, radius);
  }
  painter.restore();
}

void KelvoTapTarget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintInk(painter);
}

void KelvoTapTarget::startRipple(QPointF origin) {
  _origin = origin;
  // Every press restarts the spread from 0 at full opacity, so a new press replaces a ripple that
  // is still fading.
  _spread->jumpTo(0);
  _fade->jumpTo(1);
  _spread->animateTo(1);
  update();
}

void KelvoTapTarget::endRipple() {
  _fade->animateTo(0);
  update();
}

void KelvoTapTarget::mousePressEvent(QMouseEvent* event) {
  // Ignored presses go on to the parent widget.
  if (!_tappable || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  _pressed = true;
  startRipple(event->position());
  event->accept();
}

void KelvoTapTarget::mouseReleaseEvent(QMouseEvent* event) {
  // A release with no matching press here is ignored.
  if (!_tappable || event->button() != Qt::LeftButton || !_pressed) {
    event->ignore();
    return;
  }
  _pressed = false;
  endRipple();
  event->accept();
  // Only a release inside the target activates, so dragging off first cancels; activate comes last
  // because a listener may delete this widget.
  if (rect().contains(event->position().toPoint())) activate();
}

void KelvoTapTarget::keyPressEvent(QKeyEvent* event) {
  const bool activating = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                          event->key() == Qt::Key_Enter;
  // Auto-repeat is skipped so that holding a key activates only once.
  if (!_tappable || !activating || event->isAutoRepeat()) {
    QWidget::keyPressEvent(event);
    return;
  }
  // The keyboard gets a ripple from the centre that begins fading at once.
  startRipple(QRectF(rect()).center());
  endRipple();
  activate();
}

void KelvoTapTarget::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (_hoverHighlight) update();
}

void KelvoTapTarget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (_hoverHighlight) update();
}

void KelvoTapTarget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // Only keyboard focus is shown; a click already shows its ripple.
  _keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
  update();
}

void KelvoTapTarget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  _keyboardFocus = false;
  update();
}
