/*
 * Paints a fixed-size round badge: a soft rim, then an inner disc inset by 1.4 px, with a NeonIcon
 * child kept centred and a shadow caster giving it a glow. It repaints on every theme change and
 * lets mouse events pass through to what lies beneath.
 */
#include "ui/kit/kelvo_badge.h"

#include "ui/kit/neon_icon.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"
#include "ui/theme/kelvo_tokens.h"
#include "ui/theme/style/kelvo_shadow_caster.h"
#include "ui/theme/themed.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr double kRim = 1.4;
constexpr double kIconSize = 19;
}  // namespace

KelvoBadge::KelvoBadge(QString icon, double size, QWidget* parent)
    : QWidget(parent), _icon(new NeonIcon(std::move(icon), kIconSize, this)) {
  // Rounded up so a fractional size never clips the circle.
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);

  // The glow is the round badge's shadow, in orchid.
  auto* glow = new KelvoShadowCaster(this, -1);
  glow->setShadows(
      {{withOpacity(KelvoColors::kOrchid, kelvo_tokens::kBadgeGlowOpacity), kelvo_tokens::kBadgeGlowBlur, {0, 0}, 0}});
  Themed::follow(this, [this] { update(); });
}

void KelvoBadge::setIcon(const QString& icon) { _icon->setIcon(icon); }

void KelvoBadge::resizeEvent(QResizeEvent*) {
  // Keeps the 19 px icon centred whenever the badge's size changes.
  _icon->move((width() - _icon->width()) / 2, (height() - _icon->height()) / 2);
}

void KelvoBadge::paintEvent(QPaintEvent*) {
  const ColorScheme& scheme = AppTheme::instance().scheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF outer = rect();
  painter.setBrush(KelvoColors::soft(0.85));
  painter.drawEllipse(outer);
  // Schemes without a lowest container colour fall back to the plain surface.
  painter.setBrush(scheme.surfaceContainerLowest.isValid() ? scheme.surfaceContainerLowest : scheme.surface);
  painter.drawEllipse(outer.adjusted(kRim, kRim, -kRim, -kRim));
}
