/*
 * Draws a pill-shaped tap surface whose look depends on whether it holds an action. With an action
 * it is enabled, casts one soft shadow and is filled with a primary-to-tertiary gradient. Without
 * one it is disabled, shadowless and filled with a faint on-surface tint. _action is assigned only
 * in applyAction, which also updates the enabled state, the shadow and the actionChanged hook,
 * then repaints. A tap from KelvoTapTarget runs a copy of the stored action. The child fills the
 * surface through a vertical layout with no margins.
 */
#include "ui/kit/pop_surface.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/style/kelvo_shadow_caster.h"
#include "ui/theme/themed.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// Elevation 6 as one soft shadow.
constexpr double kShadowOffset = 3;
constexpr double kShadowBlur = 12;
constexpr double kShadowOpacity = 0.3;
// Opacity of the on-surface fill used while there is no action; kShadowOpacity is applied to the
// scheme's shadow colour instead, or to black when the scheme gives none.
constexpr double kFlatOpacity = 0.12;
}  // namespace

PopSurface::PopSurface(QWidget* child, std::function<void()> action, QWidget* parent) : PopSurface(parent) {
  setChild(child);
  applyAction(std::move(action));
}

// The caster is held through a QPointer, so updateShadow skips it once it has been destroyed.
PopSurface::PopSurface(QWidget* parent) : KelvoTapTarget(parent), _shadow(new KelvoShadowCaster(this, -1)) {
  // A negative ink radius makes inkShape a pill, and paintEvent fills that same path, so the
  // background and the ink share one outline.
  setInkRadius(-1);
  setInkRole(&ColorScheme::onPrimary);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  connect(this, &KelvoTapTarget::tapped, this, [this] {
    // The action may replace itself (or the surface's owner); run a copy.
    if (auto action = _action) action();
  });
  Themed::follow(this, [this] { updateShadow(); });
  // Starts with no action, so a surface made through this constructor is disabled and flat until
  // an action is set.
  applyAction({});
}

void PopSurface::setChild(QWidget* child) {
  if (_child) {
    layout()->removeWidget(_child);
    // deleteLater rather than delete, so the old child is destroyed only once control returns to
    // the event loop.
    _child->deleteLater();
  }
  _child = child;
  if (child) layout()->addWidget(child);
}

void PopSurface::setAction(std::function<void()> action) { applyAction(std::move(action)); }

void PopSurface::applyAction(std::function<void()> action) {
  _action = std::move(action);
  // Disabled rather than merely untappable, so it is still announced as a button, unavailable.
  setEnabled(hasAction());
  updateShadow();
  // The hook runs after the enabled state and the shadow already match the new action, and before
  // the repaint is scheduled.
  actionChanged();
  update();
}

void PopSurface::updateShadow() {
  const QColor shadow = AppTheme::instance().scheme().shadow;
  const QColor colour = withOpacity(shadow.isValid() ? shadow : QColor(Qt::black), kShadowOpacity);
  // A surface without an action lies flat.
  if (_shadow)
    _shadow->setShadows(hasAction() ? QList<ShadowSpec>{{colour, kShadowBlur, {0, kShadowOffset}, 0}}
                                    : QList<ShadowSpec>{});
}

void PopSurface::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath pill = inkShape();
  if (hasAction()) {
    // The gradient runs left to right across the full width, ending in tertiary, or in secondary
    // when the scheme's tertiary is invalid.
    const QColor end = scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
    QLinearGradient fill(0, 0, width(), 0);
    fill.setColorAt(0, scheme.primary);
    fill.setColorAt(1, end);
    painter.fillPath(pill, fill);
  } else {
    painter.fillPath(pill, withOpacity(scheme.onSurface, kFlatOpacity));
  }
  // Ink goes over the fill; paintInk draws nothing while the widget is disabled, which here means
  // while there is no action.
  paintInk(painter);
}
