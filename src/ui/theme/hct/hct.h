#pragma once

#include <QRgb>

namespace hct {

// Hue, chroma and tone: CAM16 hue and chroma with L* as the tone. Tone alone decides contrast,
// which is what lets colour roles be chosen by tone. Every Hct is a real sRGB colour: asking for
// more chroma than sRGB has at a hue and tone gives the most it has there.
class Hct {
public:
  static Hct from(double hue, double chroma, double tone);
  static Hct fromArgb(QRgb argb);

  double hue() const { return _hue; }
  double chroma() const { return _chroma; }
  double tone() const { return _tone; }
  QRgb toArgb() const { return _argb; }

private:
  explicit Hct(QRgb argb);

  QRgb _argb = 0;
  double _hue = 0;
  double _chroma = 0;
  double _tone = 0;
};

}  // namespace hct
