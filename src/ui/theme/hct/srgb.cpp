/*
 * Converts between 8-bit sRGB, linear RGB on a 0 to 100 scale, CIE XYZ and L*, and wraps hue
 * angles. Channels pass through the sRGB transfer curve and XYZ through a fixed matrix and its
 * cached inverse. L* comes from Y through CIE Lab companding, so a tone maps to a grey of that Y.
 */
#include "ui/theme/hct/srgb.h"

#include <algorithm>
#include <cmath>

namespace hct {

namespace {

const Mat3& xyzToSrgb() {
  static const Mat3 matrix = inverted(kSrgbToXyz);
  return matrix;
}

// CIE L*a*b* companding, with the exact CIE constants rather than the rounded 0.008856 / 903.3.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// Above epsilon the cube root applies; below it a linear segment that meets the root at t =
// epsilon.
double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }

double labInverseF(double ft) {
  const double cubed = ft * ft * ft;
  return cubed > kEpsilon ? cubed : (116.0 * ft - 16.0) / kKappa;
}

}  // namespace

double linearized(double channel) {
  const double normalized = channel / 255.0;
  // 0.040449936 is the encoded value where the linear and power segments of the sRGB curve meet; a
  // channel of 255 gives 100.
  if (normalized <= 0.040449936) return normalized / 12.92 * 100.0;
  return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

double delinearizedExact(double linear) {
  const double normalized = linear / 100.0;
  const double encoded = normalized <= 0.0031308 ? normalized * 12.92
                                                 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
  return encoded * 255.0;
}

int delinearized(double linear) {
  // Rounding and then clamping keeps out-of-range linear values inside 0 to 255; 100.5 encodes to
  // about 255.6, rounds to 256 and clamps to 255.
  return std::clamp(static_cast<int>(std::round(delinearizedExact(linear))), 0, 255);
}

Vec3 linrgbFromArgb(QRgb argb) {
  return {linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
}

QRgb argbFromLinrgb(const Vec3& linrgb) {
  return qRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 xyzFromArgb(QRgb argb) { return kSrgbToXyz * linrgbFromArgb(argb); }

QRgb argbFromXyz(const Vec3& xyz) { return argbFromLinrgb(xyzToSrgb() * xyz); }

// L* 50 gives (66 / 116) cubed, about 0.184, so Y is about 18.4.
double yFromLstar(double lstar) { return 100.0 * labInverseF((lstar + 16.0) / 116.0); }

double lstarFromY(double y) { return 116.0 * labF(y / 100.0) - 16.0; }

double lstarFromArgb(QRgb argb) { return lstarFromY(xyzFromArgb(argb)[1]); }

QRgb argbFromLstar(double lstar) {
  const int channel = delinearized(yFromLstar(lstar));
  return qRgb(channel, channel, channel);
}

double sanitizeDegrees(double degrees) {
  const double wrapped = std::fmod(degrees, 360.0);
  // fmod keeps the dividend's sign, so -30 comes back as -30 and is shifted to 330.
  return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

}  // namespace hct
