#pragma once

#include "ui/theme/hct/mat3.h"

#include <QRgb>

// sRGB, CIE XYZ and L* conversions shared by CAM16 and the HCT solver. Linear RGB and XYZ use a
// 0..100 scale, so Y is directly the relative luminance in percent.
namespace hct {

// sRGB (D65) to XYZ, to the eight digits HCT is defined with: colours must come out the same.
inline constexpr Mat3 kSrgbToXyz = {{{0.41233895, 0.35762064, 0.18051042},
                                     {0.2126, 0.7152, 0.0722},
                                     {0.01932141, 0.11916382, 0.95034478}}};
inline constexpr Vec3 kWhitePointD65 = {95.047, 100.0, 108.883};

// An 8-bit channel (fractions allowed) to linear light, 0..100.
double linearized(double channel);
// Linear light, 0..100, to an unrounded channel value, 0..255.
double delinearizedExact(double linear);
// Linear light to an 8-bit channel, rounded and clamped.
int delinearized(double linear);

Vec3 linrgbFromArgb(QRgb argb);
QRgb argbFromLinrgb(const Vec3& linrgb);
Vec3 xyzFromArgb(QRgb argb);
QRgb argbFromXyz(const Vec3& xyz);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(QRgb argb);
// The grey with the given L*.
QRgb argbFromLstar(double lstar);

// Any angle in degrees to [0, 360).
double sanitizeDegrees(double degrees);

}  // namespace hct
