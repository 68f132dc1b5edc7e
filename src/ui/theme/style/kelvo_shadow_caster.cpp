/*
 * Implements the shadow-caster widget. The constructor tags the target with a property pointing
 * back at the caster, which is how of() finds it. follow() chooses the host ancestor, sizes the
 * caster to the target plus the shadows' reach and stacks it under the branch that holds the
 * target. watch() puts the event filter on that branch chain, and each move, resize, show, hide,
 * reparent or restack of those widgets runs follow() again. paintEvent maps the target into the
 * caster's coordinates and paints every shadow through KelvoShadow.
 */
#include "ui/theme/style/kelvo_shadow_caster.h"

#include "ui/theme/style/scroll_rules.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const char* const kCasterProperty = "_kelvoShadowCaster";

// Shadows never leave the content of a scroll view (they would stay behind when it scrolls),
// a popup or a window.
bool isBoundary(const QWidget* widget) {
  // A window, a popup marked with the popup-kind property, or a layer marked with
  // kBoundaryProperty.
  if (widget->isWindow() || widget->property(ScrollRules::kPopupKindProperty).isValid() ||
      widget->property(KelvoShadowCaster::kBoundaryProperty).toBool()) {
    return true;
  }
  // Also a boundary: a widget whose parent is a scroll area's viewport, that is, the scrolled
  // content.
  const QWidget* viewport = widget->parentWidget();
  const auto* area = viewport ? qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
  return area && area->viewport() == viewport;
}
}  // namespace

KelvoShadowCaster::KelvoShadowCaster(QWidget* target, double radius) : _target(target), _radius(radius) {
  // Never takes clicks, focus or a background, and stays hidden until follow() shows it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
  // Stored as a QObject pointer so that of() can recover it with qobject_cast.
  target->setProperty(kCasterProperty, QVariant::fromValue<QObject*>(this));
  // Gone with its target; an ancestor that goes first takes it along as its own child.
  connect(target, &QObject::destroyed, this, &QObject::deleteLater);
  follow();
}

KelvoShadowCaster* KelvoShadowCaster::of(const QWidget* target) {
  // A null target, or one without the property, gives nullptr.
  return target ? qobject_cast<KelvoShadowCaster*>(target->property(kCasterProperty).value<QObject*>()) : nullptr;
}

void KelvoShadowCaster::setRadius(double radius) {
  // The radius changes only how the shape paints, not the geometry, so a repaint is enough.
  if (radius == _radius) return;
  _radius = radius;
  update();
}

void KelvoShadowCaster::setShadows(QList<ShadowSpec> shadows) {
  _shadows = std::move(shadows);
  // New shadows can change the reach, and with it the host and the geometry.
  follow();
  update();
}

QMargins KelvoShadowCaster::reach() const {
  QMargins margins;
  for (const ShadowSpec& shadow : _shadows) {
    // Each side takes the largest need over all shadows, and an offset widens only the side it
    // points to. Example: blur 5, offset (0, 3), spread -1 gives reach 11, so top, left and right
    // 11 and bottom 14.
    const int grow = static_cast<int>(std::ceil(std::max(0.0, shadow.spread))) + KelvoShadow::reach(shadow);
    const int dx = static_cast<int>(std::ceil(std::abs(shadow.offset.x())));
    const int dy = static_cast<int>(std::ceil(std::abs(shadow.offset.y())));
    margins.setLeft(std::max(margins.left(), grow + (shadow.offset.x() < 0 ? dx : 0)));
    margins.setRight(std::max(margins.right(), grow + (shadow.offset.x() > 0 ? dx : 0)));
    margins.setTop(std::max(margins.top(), grow + (shadow.offset.y() < 0 ? dy : 0)));
    margins.setBottom(std::max(margins.bottom(), grow + (shadow.offset.y() > 0 ? dy : 0)));
  }
  return margins;
}

void KelvoShadowCaster::follow() {
  if (!_target) return;
  // Up from the target past the wrappers that leave the shadow no room on any side.
  const QMargins shadowReach = reach();
  QList<QWidget*> chain;
  QWidget* host = nullptr;
  QPoint offset;  // the target's place in host
  // Stops at a window or at a widget without a parent; offset sums each branch's pos() into host
  // coordinates.
  for (QWidget* branch = _target; branch->parentWidget() && !branch->isWindow(); branch = branch->parentWidget()) {
    chain.append(branch);
    offset += branch->pos();
    host = branch->parentWidget();
    // A boundary host is where the caster goes, even if it is tight.
    if (isBoundary(host)) break;
    const QRect around = branch->geometry();
    // Tight only if every side has less room than the reach; room on any one side ends the climb.
    const bool wrapsTightly = around.left() < shadowReach.left() && around.top() < shadowReach.top() &&
                              host->width() - around.right() - 1 < shadowReach.right() &&
                              host->height() - around.bottom() - 1 < shadowReach.bottom();
    if (!wrapsTightly) break;
  }
  // The shadow's rectangle in the target's coordinates, moved by offset into the host's.
  const QRect shadow = _target->rect().marginsAdded(shadowReach);
  watch(chain);
  // host is null when the target is a window or has no parent.
  if (!host) {
    // Never a window of its own.
    hide();
    if (parentWidget()) setParent(nullptr);
    return;
  }
  // Reparenting hides the widget, and setVisible below restores it.
  if (parentWidget() != host) setParent(host);
  setGeometry(shadow.translated(offset));
  // chain.last() is the host's direct child, so the shadow lies just below the branch holding the
  // target.
  stackUnder(chain.last());
  // isVisibleTo(host) is false if the target or any widget between it and the host is hidden.
  setVisible(!_shadows.isEmpty() && _target->isVisibleTo(host));
}

void KelvoShadowCaster::watch(const QList<QWidget*>& chain) {
  for (const QPointer<QWidget>& widget : _watched) {
    // Widgets that left the chain stop sending events here.
    if (widget && !chain.contains(widget.data())) widget->removeEventFilter(this);
  }
  _watched.clear();
  for (QWidget* widget : chain) {
    widget->removeEventFilter(this);  // once only
    widget->installEventFilter(this);
    _watched.append(widget);
  }
  // Even without a chain the target stays watched, so a later ParentChange can give the caster a
  // host.
  if (_target && chain.isEmpty()) {
    _target->removeEventFilter(this);
    _target->installEventFilter(this);
    _watched.append(_target);
  }
}

bool KelvoShadowCaster::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange: follow(); break;
    default: break;
  }
  // Returns false, so the watched widgets still receive every event.
  return false;
}

void KelvoShadowCaster::paintEvent(QPaintEvent*) {
  if (!_target || !parentWidget()) return;
  // The target's top-left in the parent, minus the caster's pos(), places the shape in the
  // caster's coordinates.
  const QRectF shape(QPointF(_target->mapTo(parentWidget(), QPoint(0, 0)) - pos()), QSizeF(_target->size()));
  // A negative radius uses half the shorter side: 120 by 40 gives 20.
  const double radius = _radius < 0 ? std::min(shape.width(), shape.height()) / 2 : _radius;
  QPainter painter(this);
  for (const ShadowSpec& shadow : _shadows) KelvoShadow::paint(painter, shape, radius, shadow);
}
