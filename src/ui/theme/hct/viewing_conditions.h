#pragma once

#include "ui/theme/hct/mat3.h"

namespace hct {

// The parts of the CAM16 model that depend only on the surroundings of a colour, worked out once.
// Field names follow the CAM16 paper.
struct ViewingConditions {
  double n = 0;        // background luminance relative to the white point
  double aw = 0;       // achromatic response of white
  double nbb = 0;      // background induction factor (also ncb)
  double ncb = 0;
  double c = 0;        // surround exponent
  double nc = 0;       // chromatic induction factor
  Vec3 rgbD{};         // degree-of-adaptation gains per cone response
  double fl = 0;       // luminance-level adaptation factor
  double fLRoot = 0;   // fl ^ 0.25
  double z = 0;        // lightness exponent base

  // sRGB-like viewing: D65 white, 200 lux (adapting luminance of a mid-grey at that light), an
  // L* 50 background, average surround, no discounting of the illuminant.
  static const ViewingConditions& standard();

  static ViewingConditions make(const Vec3& whitePoint, double adaptingLuminance,
                                double backgroundLstar, double surround, bool discountingIlluminant);
};

// CAT16: XYZ to the cone-like responses CAM16 adapts.
inline constexpr Mat3 kXyzToCam16Rgb = {{{0.401288, 0.650173, -0.051461},
                                         {-0.250268, 1.204414, 0.045854},
                                         {-0.002079, 0.048952, 0.953127}}};

}  // namespace hct
