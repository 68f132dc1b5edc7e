#include "ui/theme/hct/scheme_tonal_spot.h"

#include "ui/theme/hct/hct.h"
#include "ui/theme/hct/srgb.h"

namespace hct {

namespace {

double seedHue(QRgb seed) { return Hct::fromArgb(seed).hue(); }

}  // namespace

SchemeTonalSpot::SchemeTonalSpot(QRgb seed, Brightness brightness)
    : _brightness(brightness),
      _primary(seedHue(seed), 36.0),
      _secondary(_primary.hue(), 16.0),
      _tertiary(sanitizeDegrees(_primary.hue() + 60.0), 24.0),
      _neutral(_primary.hue(), 6.0),
      _neutralVariant(_primary.hue(), 8.0),
      _error(25.0, 84.0) {}

// Each role is a fixed tone. Material also gives every foreground a minimum contrast with its
// background and every container a minimum tone distance from its accent, moving tones that fall
// short. Contrast depends on tone alone, and at the standard contrast level these tones all meet
// their minimums for any seed, except on-accent text in the light scheme: there white (tone 100)
// stays the tone closest to the asked 7:1 against tone 40, so nothing would move either.
ColorScheme SchemeTonalSpot::colorScheme() const {
  ColorScheme scheme;
  scheme.brightness = _brightness;
  const bool dark = _brightness == Brightness::dark;
  auto set = [&](ColorRole role, const TonalPalette& palette, double lightTone, double darkTone) {
    scheme.*role = QColor(palette.tone(dark ? darkTone : lightTone));
  };

  set(&ColorScheme::primary, _primary, 40, 80);
  set(&ColorScheme::onPrimary, _primary, 100, 20);
  set(&ColorScheme::primaryContainer, _primary, 90, 30);
  set(&ColorScheme::onPrimaryContainer, _primary, 30, 90);

  set(&ColorScheme::secondary, _secondary, 40, 80);
  set(&ColorScheme::onSecondary, _secondary, 100, 20);
  set(&ColorScheme::secondaryContainer, _secondary, 90, 30);
  set(&ColorScheme::onSecondaryContainer, _secondary, 30, 90);

  set(&ColorScheme::tertiary, _tertiary, 40, 80);
  set(&ColorScheme::onTertiary, _tertiary, 100, 20);
  set(&ColorScheme::tertiaryContainer, _tertiary, 90, 30);
  set(&ColorScheme::onTertiaryContainer, _tertiary, 30, 90);

  set(&ColorScheme::error, _error, 40, 80);
  set(&ColorScheme::onError, _error, 100, 20);
  set(&ColorScheme::errorContainer, _error, 90, 30);
  set(&ColorScheme::onErrorContainer, _error, 30, 90);

  set(&ColorScheme::surface, _neutral, 98, 6);
  set(&ColorScheme::onSurface, _neutral, 10, 90);
  set(&ColorScheme::onSurfaceVariant, _neutralVariant, 30, 80);
  set(&ColorScheme::surfaceDim, _neutral, 87, 6);
  set(&ColorScheme::surfaceBright, _neutral, 98, 24);
  set(&ColorScheme::surfaceContainerLowest, _neutral, 100, 4);
  set(&ColorScheme::surfaceContainerLow, _neutral, 96, 10);
  set(&ColorScheme::surfaceContainer, _neutral, 94, 12);
  set(&ColorScheme::surfaceContainerHigh, _neutral, 92, 17);
  set(&ColorScheme::surfaceContainerHighest, _neutral, 90, 22);

  set(&ColorScheme::outline, _neutralVariant, 50, 60);
  set(&ColorScheme::outlineVariant, _neutralVariant, 80, 30);
  set(&ColorScheme::shadow, _neutral, 0, 0);
  set(&ColorScheme::scrim, _neutral, 0, 0);

  set(&ColorScheme::inverseSurface, _neutral, 20, 90);
  set(&ColorScheme::onInverseSurface, _neutral, 95, 20);
  set(&ColorScheme::inversePrimary, _primary, 80, 40);
  set(&ColorScheme::surfaceTint, _primary, 40, 80);
  return scheme;
}

}  // namespace hct
