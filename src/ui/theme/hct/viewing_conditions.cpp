/*
 * Works out the CAM16 constants for a white point, adapting luminance, background lightness and
 * surround. standard() computes them once for D65 and hands every caller that same copy.
 */
#include "ui/theme/hct/viewing_conditions.h"

#include "ui/theme/hct/srgb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hct {

const ViewingConditions& ViewingConditions::standard() {
  // With L* 50 as Y ≈ 18.42, the adapting luminance is 200 / π · 0.1842 ≈ 11.73.
  static const ViewingConditions conditions =
      make(kWhitePointD65, 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
  return conditions;
}

ViewingConditions ViewingConditions::make(const Vec3& whitePoint, double adaptingLuminance,
                                          double backgroundLstar, double surround,
                                          bool discountingIlluminant) {
  const Vec3 white = kXyzToCam16Rgb * whitePoint;
  // A surround of 2 gives f = 1.0 and c = 0.69; a surround of 0 gives f = 0.8 and c = 0.525.
  const double f = 0.8 + surround / 10.0;
  const double c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0)
                            : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
  // Discounting forces full adaptation; otherwise the degree of adaptation is clamped to 0..1.
  const double d = discountingIlluminant
                       ? 1.0
                       : std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)),
                                    0.0, 1.0);

  ViewingConditions vc;
  vc.nc = f;
  vc.c = c;
  // At d = 1 each gain scales that white response to 100; at d = 0 every gain is 1.
  for (int i = 0; i < 3; ++i) vc.rgbD[i] = d * (100.0 / white[i]) + 1.0 - d;

  const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  const double k4 = k * k * k * k;
  const double k4F = 1.0 - k4;
  vc.fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
  vc.fLRoot = std::pow(vc.fl, 0.25);

  // For D65, Y of white is 100, so an L* 50 background gives n ≈ 0.184.
  vc.n = yFromLstar(backgroundLstar) / whitePoint[1];
  vc.z = 1.48 + std::sqrt(vc.n);
  vc.nbb = 0.725 / std::pow(vc.n, 0.2);
  vc.ncb = vc.nbb;

  Vec3 adaptedWhite{};
  for (int i = 0; i < 3; ++i) {
    const double factor = std::pow(vc.fl * vc.rgbD[i] * white[i] / 100.0, 0.42);
    adaptedWhite[i] = 400.0 * factor / (factor + 27.13);
  }
  vc.aw = (2.0 * adaptedWhite[0] + adaptedWhite[1] + 0.05 * adaptedWhite[2]) * vc.nbb;
  return vc;
}

}  // namespace hct
