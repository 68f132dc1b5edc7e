#pragma once

#include "ui/theme/hct/mat3.h"
#include "ui/theme/hct/viewing_conditions.h"

#include <QRgb>

namespace hct {

// A colour as the CAM16 appearance model sees it under given viewing conditions. HCT takes its
// hue and chroma from here.
struct Cam16 {
  double hue = 0;     // degrees, [0, 360)
  double chroma = 0;
  double j = 0;       // lightness
  double q = 0;       // brightness
  double m = 0;       // colourfulness
  double s = 0;       // saturation

  static Cam16 fromArgb(QRgb argb, const ViewingConditions& vc = ViewingConditions::standard());
  static Cam16 fromXyz(const Vec3& xyz, const ViewingConditions& vc = ViewingConditions::standard());
  static Cam16 fromJch(double j, double chroma, double hue,
                       const ViewingConditions& vc = ViewingConditions::standard());

  Vec3 toXyz(const ViewingConditions& vc = ViewingConditions::standard()) const;
  QRgb toArgb(const ViewingConditions& vc = ViewingConditions::standard()) const;
};

}  // namespace hct
