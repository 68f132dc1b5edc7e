/*
 * Turns an sRGB colour into CAM16 hue, CAM16 chroma and L* tone; from() first solves a requested
 * triple to a displayable colour.
 */
#include "ui/theme/hct/hct.h"

#include "ui/theme/hct/cam16.h"
#include "ui/theme/hct/hct_solver.h"
#include "ui/theme/hct/srgb.h"

namespace hct {

// qRgb rebuilds the colour as opaque, dropping the input's alpha.
Hct::Hct(QRgb argb) : _argb(qRgb(qRed(argb), qGreen(argb), qBlue(argb))) {
  const Cam16 cam = Cam16::fromArgb(_argb);
  _hue = cam.hue;
  _chroma = cam.chroma;
  _tone = lstarFromArgb(_argb);
}

Hct Hct::from(double hue, double chroma, double tone) {
  return Hct(HctSolver::solveToArgb(hue, chroma, tone));
}

Hct Hct::fromArgb(QRgb argb) { return Hct(argb); }

}  // namespace hct
