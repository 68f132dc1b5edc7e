/*
 * Blends accent colours with the scheme's surface or on-surface colour by plain per-channel
 * interpolation, and builds the pastel gradient. The one-argument overloads look up AppTheme's
 * current scheme on every call.
 */
#include "ui/theme/kelvo_tint.h"

#include "ui/theme/app_theme.h"

QColor blendOver(const QColor& top, double alpha, const QColor& bottom) {
  // Alpha 0 gives bottom, 1 gives top. An accent channel of 0.0 at 0.16 over a surface channel of
  // 1.0 gives 0.84. Input alphas are ignored and the result is opaque.
  auto mix = [alpha](double a, double b) { return b + (a - b) * alpha; };
  return QColor::fromRgbF(static_cast<float>(mix(top.redF(), bottom.redF())),
                          static_cast<float>(mix(top.greenF(), bottom.greenF())),
                          static_cast<float>(mix(top.blueF(), bottom.blueF())));
}

QColor withOpacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

QColor KelvoTint::inkOn(const ColorScheme& scheme, const QColor& accent) {
  if (scheme.isDark()) return accent;
  return blendOver(scheme.onSurface, 0.15, accent);
}

QColor KelvoTint::fillOn(const ColorScheme& scheme, const QColor& accent) {
  return blendOver(accent, scheme.isDark() ? 0.28 : 0.16, scheme.surface);
}

QColor KelvoTint::inkOn(const QColor& accent) { return inkOn(AppTheme::instance().scheme(), accent); }
QColor KelvoTint::fillOn(const QColor& accent) { return fillOn(AppTheme::instance().scheme(), accent); }

QLinearGradient KelvoColors::soft(double opacity) {
  // In object mode the 0..1 coordinates stretch across the bounds of whatever shape is filled.
  QLinearGradient gradient(0, 0, 1, 1);
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, withOpacity(kLilac, opacity));
  gradient.setColorAt(0.55, withOpacity(kOrchid, opacity));
  gradient.setColorAt(1, withOpacity(kApricot, opacity));
  return gradient;
}
