/*
 * Each tone's solved colour is cached under its exact double, so 50.0 and 50.0001 are solved and
 * stored separately.
 */
#include "ui/theme/hct/tonal_palette.h"

#include "ui/theme/hct/hct_solver.h"

namespace hct {

TonalPalette::TonalPalette(double hue, double chroma) : _hue(hue), _chroma(chroma) {}

QRgb TonalPalette::tone(double tone) const {
  const auto found = _tones.find(tone);
  if (found != _tones.end()) return found->second;
  const QRgb argb = HctSolver::solveToArgb(_hue, _chroma, tone);
  _tones.emplace(tone, argb);
  return argb;
}

}  // namespace hct
