#pragma once

#include <QRgb>

namespace hct {

// Finds the sRGB colour for an HCT hue, chroma and tone (L*), in the standard viewing conditions.
// When the chroma cannot be reached at that hue and tone, the answer keeps the hue and tone and
// takes the highest chroma sRGB can show there: the point where that hue meets the gamut boundary.
class HctSolver {
public:
  static QRgb solveToArgb(double hueDegrees, double chroma, double lstar);
};

}  // namespace hct
