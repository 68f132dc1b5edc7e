#pragma once

#include "audio_editor/peak_pyramid.h"
#include "audio_editor/sound_range.h"

#include <QColor>
#include <QSizeF>

#include <memory>
#include <optional>

class QPainter;

// Draws a peak envelope over a range: background, selection, one line per pixel column, the
// window outline of the overview and the play line. It keeps no picture: a column costs a few
// steps up the envelope's pyramid, so painting does not grow with the sound's length.
class SoundWavePainter {
 public:
  struct Colors {
    QColor wave, selection, line, background;
    bool operator==(const Colors&) const = default;
  };

  std::shared_ptr<const PeakPyramid> peaks;  // a new working file brings a new one
  int peaksPerSecond = 100;
  SoundRange range;
  qint64 playMs = 0;
  std::optional<SoundRange> selection;
  std::optional<SoundRange> window;  // the outline of the large view's window, on the overview
  Colors colors;

  void paint(QPainter& painter, QSizeF size) const;
  // False only when nothing drawn could differ: the very same peaks array (not merely equal
  // values) and equal range, play line, selection, outline and wave colour.
  bool shouldRepaint(const SoundWavePainter& old) const;
};
