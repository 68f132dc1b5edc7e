/*
 * Paints a raised panel: a rounded rim filled with a soft colour, then an inner face 1 px inside
 * it, filled with a vertical gradient. The optional child is laid inside that face by a layout.
 * The shadow caster is restyled on every theme change, with a deeper shadow for dark schemes.
 */
#include "ui/kit/kelvo_bevel.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/style/kelvo_shadow_caster.h"
#include "ui/theme/themed.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr double kRim = 1;
}  // namespace

KelvoBevel::KelvoBevel(QWidget* child, double radius, QWidget* parent)
    : QWidget(parent), _child(child), _radius(radius), _shadow(new KelvoShadowCaster(this, radius)) {
  auto* layout = new QVBoxLayout(this);
  // The 1 px margins keep the child inside the rim, so the rim stays visible round it.
  layout->setContentsMargins(kRim, kRim, kRim, kRim);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);

  Themed::follow(this, [this] {
    using namespace kelvo_tokens;
    // A light shadow vanishes on dark surfaces, so the dark theme casts a much deeper one.
    const double opacity = AppTheme::instance().scheme().isDark() ? kBevelShadowOpacityDark : kBevelShadowOpacityLight;
    // _shadow is a QPointer and may already be gone when the theme changes.
    if (_shadow) _shadow->setShadows({{withOpacity(Qt::black, opacity), kBevelShadowBlur, {0, kBevelShadowOffset}, 0}});
    update();
  });
}

void KelvoBevel::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);

  const QRectF outer = rect();
  QPainterPath rim;
  rim.addRoundedRect(outer, _radius, _radius);
  painter.fillPath(rim, KelvoColors::soft(0.24));

  const QRectF inner = outer.adjusted(kRim, kRim, -kRim, -kRim);
  // The face's radius shrinks by the rim so its corners follow the rim's inner edge; it never goes
  // below 0.
  const double innerRadius = std::max(0.0, _radius - kRim);
  const QColor base = scheme.surfaceContainerLow.isValid() ? scheme.surfaceContainerLow : scheme.surface;
  const bool dark = scheme.isDark();
  QLinearGradient light(inner.topLeft(), inner.bottomLeft());
  // A light top fading into the base by 35% and a slight darkening at the bottom; dark schemes get
  // much weaker highlights.
  light.setColorAt(0, blendOver(Qt::white, dark ? 0.06 : 0.75, base));
  light.setColorAt(0.35, base);
  light.setColorAt(1, blendOver(Qt::black, dark ? 0.12 : 0.03, base));
  QPainterPath face;
  face.addRoundedRect(inner, innerRadius, innerRadius);
  painter.fillPath(face, light);
}
