#include "ui/theme/style/kelvo_shadow_caster.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const char* const kCasterProperty = "_kelvoShadowCaster";
}  // namespace

KelvoShadowCaster::KelvoShadowCaster(QWidget* target, double radius) : _target(target), _radius(radius) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  target->setProperty(kCasterProperty, QVariant::fromValue<QObject*>(this));
  target->installEventFilter(this);
  // Gone with its target; a parent that goes first takes it along as its own child.
  connect(target, &QObject::destroyed, this, &QObject::deleteLater);
  follow();
}

KelvoShadowCaster* KelvoShadowCaster::of(const QWidget* target) {
  return target ? qobject_cast<KelvoShadowCaster*>(target->property(kCasterProperty).value<QObject*>()) : nullptr;
}

void KelvoShadowCaster::setRadius(double radius) {
  if (radius == _radius) return;
  _radius = radius;
  update();
}

void KelvoShadowCaster::setShadows(QList<ShadowSpec> shadows) {
  _shadows = std::move(shadows);
  follow();
  update();
}

QMargins KelvoShadowCaster::reach() const {
  QMargins margins;
  for (const ShadowSpec& shadow : _shadows) {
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
  QWidget* parent = _target->parentWidget();
  if (!parent || _target->isWindow()) {
    // Never a window of its own.
    hide();
    if (parentWidget()) setParent(nullptr);
    return;
  }
  if (parentWidget() != parent) setParent(parent);
  setGeometry(_target->geometry().marginsAdded(reach()));
  stackUnder(_target);
  setVisible(_target->isVisibleTo(parent) && !_shadows.isEmpty());
}

bool KelvoShadowCaster::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _target) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ParentChange:
      case QEvent::ZOrderChange: follow(); break;
      default: break;
    }
  }
  return false;
}

void KelvoShadowCaster::paintEvent(QPaintEvent*) {
  if (!_target) return;
  const QRectF shape = QRectF(_target->geometry()).translated(-pos());
  const double radius = _radius < 0 ? std::min(shape.width(), shape.height()) / 2 : _radius;
  QPainter painter(this);
  for (const ShadowSpec& shadow : _shadows) KelvoShadow::paint(painter, shape, radius, shadow);
}
