#include "ui/theme/color_scheme.h"

#include "ui/theme/hct/scheme_tonal_spot.h"

ColorScheme ColorScheme::fromSeed(QColor seed, Brightness brightness) {
  // Only the source colour's hue matters; rgb() drops any transparency.
  return hct::SchemeTonalSpot(seed.rgb(), brightness).colorScheme();
}
