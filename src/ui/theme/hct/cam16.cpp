/*
 * Converts between CIE XYZ and CAM16 appearance correlates under given viewing conditions, with
 * sRGB handled through the srgb helpers. fromXyz applies the cone matrix, the per-channel discount
 * and a nonlinear compression. Opponent axes a and b then give hue, the achromatic response gives
 * J, and the eccentricity-weighted magnitude gives chroma, M and s. fromJch derives the other
 * correlates from J, chroma and hue alone. toXyz retraces the forward path in reverse order,
 * ending with the inverse cone matrix.
 */
#include "ui/theme/hct/cam16.h"

#include "ui/theme/hct/srgb.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hct {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

double signum(double x) { return x < 0 ? -1.0 : x > 0 ? 1.0 : 0.0; }

// Post-adaptation non-linear compression of one cone response, and its inverse.
double compress(double discounted, double fl) {
  // The response is scaled by fl / 100 and raised to 0.42, then squashed so its size approaches
  // 400; signum keeps negative responses negative.
  const double af = std::pow(fl * std::abs(discounted) / 100.0, 0.42);
  return signum(discounted) * 400.0 * af / (af + 27.13);
}

double expand(double adapted, double fl) {
  const double magnitude = std::abs(adapted);
  // The max with zero keeps the pow's base non-negative, so the result is 0 rather than NaN where
  // the base would go below zero.
  const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
  return signum(adapted) * (100.0 / fl) * std::pow(base, 1.0 / 0.42);
}

// h is in radians; with cos between -1 and 1, the factor stays between 0.7 and 1.2.
double eccentricity(double hueRadians) { return 0.25 * (std::cos(hueRadians + 2.0) + 3.8); }

const Mat3& cam16RgbToXyz() {
  // Inverted once on first use and cached; C++11 makes the initialisation of a function-local
  // static thread-safe.
  static const Mat3 matrix = inverted(kXyzToCam16Rgb);
  return matrix;
}

}  // namespace

Cam16 Cam16::fromArgb(QRgb argb, const ViewingConditions& vc) { return fromXyz(xyzFromArgb(argb), vc); }

Cam16 Cam16::fromXyz(const Vec3& xyz, const ViewingConditions& vc) {
  const Vec3 cone = kXyzToCam16Rgb * xyz;
  const double rA = compress(vc.rgbD[0] * cone[0], vc.fl);
  const double gA = compress(vc.rgbD[1] * cone[1], vc.fl);
  const double bA = compress(vc.rgbD[2] * cone[2], vc.fl);

  const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;  // redness-greenness
  const double b = (rA + gA - 2.0 * bA) / 9.0;           // yellowness-blueness
  const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
  const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

  Cam16 cam;
  // atan2 returns -180 to 180 degrees; sanitizeDegrees wraps -30 to 330.
  cam.hue = sanitizeDegrees(std::atan2(b, a) * kDegrees);
  const double achromatic = p2 * vc.nbb;
  // J compares the achromatic response with white's aw, raised to c * z; a response equal to aw
  // gives J = 100.
  cam.j = 100.0 * std::pow(achromatic / vc.aw, vc.c * vc.z);
  cam.q = 4.0 / vc.c * std::sqrt(cam.j / 100.0) * (vc.aw + 4.0) * vc.fLRoot;

  // The eccentricity curve is defined from 20.14 degrees round to 380.14.
  const double huePrime = cam.hue < 20.14 ? cam.hue + 360.0 : cam.hue;
  const double p1 = 50000.0 / 13.0 * eccentricity(huePrime / kDegrees) * vc.nc * vc.ncb;
  const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
  const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
  cam.chroma = alpha * std::sqrt(cam.j / 100.0);
  cam.m = cam.chroma * vc.fLRoot;
  cam.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
  return cam;
}

Cam16 Cam16::fromJch(double j, double chroma, double hue, const ViewingConditions& vc) {
  Cam16 cam;
  cam.hue = sanitizeDegrees(hue);
  cam.chroma = chroma;
  cam.j = j;
  cam.q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.fLRoot;
  cam.m = chroma * vc.fLRoot;
  // J = 0 would divide by zero, so alpha is set to 0, which makes s 0.
  const double alpha = j == 0.0 ? 0.0 : chroma / std::sqrt(j / 100.0);
  cam.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
  return cam;
}

Vec3 Cam16::toXyz(const ViewingConditions& vc) const {
  // Inverts the chroma formula: alpha = C / sqrt(J / 100). t then comes from alpha, with the
  // n-dependent factor taken out, raised to 1 / 0.9.
  const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(j / 100.0);
  const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
  const double hueRadians = hue / kDegrees;
  const double p1 = eccentricity(hueRadians) * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double p2 = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z) / vc.nbb;
  const double hSin = std::sin(hueRadians);
  const double hCos = std::cos(hueRadians);
  // Solves the opponent equations for gamma, the magnitude of (a, b), given p2 and t; a and b then
  // follow from the hue's cosine and sine.
  const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
  const double a = gamma * hCos;
  const double b = gamma * hSin;
  const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
  const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
  const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
  // Dividing by rgbD undoes the per-channel discount that fromXyz multiplied in, before the
  // inverse cone matrix.
  const Vec3 cone = {expand(rA, vc.fl) / vc.rgbD[0], expand(gA, vc.fl) / vc.rgbD[1],
                     expand(bA, vc.fl) / vc.rgbD[2]};
  return cam16RgbToXyz() * cone;
}

QRgb Cam16::toArgb(const ViewingConditions& vc) const { return argbFromXyz(toXyz(vc)); }

}  // namespace hct
