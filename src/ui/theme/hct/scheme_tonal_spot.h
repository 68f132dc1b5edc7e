#pragma once

#include "ui/theme/color_scheme.h"
#include "ui/theme/hct/tonal_palette.h"

#include <QRgb>

namespace hct {

// Material's default seed scheme ("tonal spot"): calm palettes around the source colour's
// hue, each role a fixed tone of one palette, at the standard contrast level.
class SchemeTonalSpot {
public:
  SchemeTonalSpot(QRgb seed, Brightness brightness);

  const TonalPalette& primaryPalette() const { return _primary; }
  const TonalPalette& secondaryPalette() const { return _secondary; }
  const TonalPalette& tertiaryPalette() const { return _tertiary; }
  const TonalPalette& neutralPalette() const { return _neutral; }
  const TonalPalette& neutralVariantPalette() const { return _neutralVariant; }
  const TonalPalette& errorPalette() const { return _error; }

  ColorScheme colorScheme() const;

private:
  Brightness _brightness;
  TonalPalette _primary;
  TonalPalette _secondary;
  TonalPalette _tertiary;
  TonalPalette _neutral;
  TonalPalette _neutralVariant;
  TonalPalette _error;
};

}  // namespace hct
