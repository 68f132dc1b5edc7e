#pragma once

#include <QRgb>

#include <map>

namespace hct {

// All the tones of one hue at one chroma. Tones are solved on first use and kept; a palette is
// not safe to share between threads.
class TonalPalette {
public:
  TonalPalette(double hue, double chroma);

  double hue() const { return _hue; }
  double chroma() const { return _chroma; }

  // The colour of this hue and chroma at a tone from 0 (black) to 100 (white).
  QRgb tone(double tone) const;

private:
  double _hue;
  double _chroma;
  mutable std::map<double, QRgb> _tones;
};

}  // namespace hct
