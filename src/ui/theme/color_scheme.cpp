#include "ui/theme/color_scheme.h"

// Temporary stand-in until the tonal-palette generator lands: fixed tones by HSL lightness.
namespace {
QColor tone(QColor seed, double saturation, int t) {
  QColor c = QColor::fromHslF(seed.hslHueF() < 0 ? 0 : seed.hslHueF(), saturation, t / 100.0);
  return c;
}
}  // namespace

ColorScheme ColorScheme::fromSeed(QColor seed, Brightness brightness) {
  const bool d = brightness == Brightness::dark;
  auto p = [&](int t) { return tone(seed, 0.6, t); };
  auto n = [&](int t) { return tone(seed, 0.05, t); };
  auto v = [&](int t) { return tone(seed, 0.1, t); };
  QColor errorSeed(0xB3, 0x26, 0x1E);
  auto e = [&](int t) { return tone(errorSeed, 0.7, t); };
  ColorScheme s;
  s.brightness = brightness;
  s.primary = p(d ? 80 : 40); s.onPrimary = p(d ? 20 : 100);
  s.primaryContainer = p(d ? 30 : 90); s.onPrimaryContainer = p(d ? 90 : 10);
  s.secondary = v(d ? 80 : 40); s.onSecondary = v(d ? 20 : 100);
  s.secondaryContainer = v(d ? 30 : 90); s.onSecondaryContainer = v(d ? 90 : 10);
  s.tertiary = p(d ? 80 : 40); s.onTertiary = p(d ? 20 : 100);
  s.tertiaryContainer = p(d ? 30 : 90); s.onTertiaryContainer = p(d ? 90 : 10);
  s.error = e(d ? 80 : 40); s.onError = e(d ? 20 : 100);
  s.errorContainer = e(d ? 30 : 90); s.onErrorContainer = e(d ? 90 : 10);
  s.surface = n(d ? 6 : 98); s.onSurface = n(d ? 90 : 10); s.onSurfaceVariant = v(d ? 80 : 30);
  s.surfaceDim = n(d ? 6 : 87); s.surfaceBright = n(d ? 24 : 98);
  s.surfaceContainerLowest = n(d ? 4 : 100); s.surfaceContainerLow = n(d ? 10 : 96);
  s.surfaceContainer = n(d ? 12 : 94); s.surfaceContainerHigh = n(d ? 17 : 92);
  s.surfaceContainerHighest = n(d ? 22 : 90);
  s.outline = v(d ? 60 : 50); s.outlineVariant = v(d ? 30 : 80);
  s.shadow = Qt::black; s.scrim = Qt::black;
  s.inverseSurface = n(d ? 90 : 20); s.onInverseSurface = n(d ? 20 : 95);
  s.inversePrimary = p(d ? 40 : 80); s.surfaceTint = s.primary;
  return s;
}
