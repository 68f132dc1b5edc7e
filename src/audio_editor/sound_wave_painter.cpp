#include "audio_editor/sound_wave_painter.h"

#include "audio_editor/waveform_geometry.h"
#include "ui/theme/kelvo_tokens.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// The outline's stroke is drawn at this opacity of the line colour.
constexpr double kOutlineOpacity = 0.8;
}  // namespace

void SoundWavePainter::paint(QPainter& painter, QSizeF size) const {
  const double width = size.width();
  const double height = size.height();
  const double span = double(std::max<qint64>(range.span(), 1));
  const auto xOf = [&](qint64 ms) { return double(ms - range.start) / span * width; };

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath background;
  background.addRoundedRect(QRectF(QPointF(0, 0), size), kelvo_tokens::kWaveRadius, kelvo_tokens::kWaveRadius);
  painter.fillPath(background, colors.background);
  painter.setRenderHint(QPainter::Antialiasing, false);

  if (selection)
    painter.fillRect(QRectF(QPointF(xOf(selection->start), 0), QPointF(xOf(selection->end), height)), colors.selection);

  // Each column's line covers the rows top … bottom (exclusive) of its pixel column. The
  // raster engine fills one span per row of a box, so a one-pixel-wide box costs a span for
  // every pixel: the columns are drawn instead as the horizontal runs they make on each row.
  const double half = height / 2;
  const int columns = int(std::ceil(width));
  std::vector<int> tops(static_cast<std::size_t>(columns)), bottoms(static_cast<std::size_t>(columns));
  const PeakPyramid none{{}};
  const PeakPyramid& envelope = peaks ? *peaks : none;
  int highest = int(height), lowest = 0;
  for (int x = 0; x < columns; ++x) {
    const float level = WaveformGeometry::columnLevel(envelope, peaksPerSecond, range, width, x);
    const double amplitude = std::max(double(level) * (half - 2), 0.5);
    tops[std::size_t(x)] = qRound(half - amplitude);
    bottoms[std::size_t(x)] = qRound(half + amplitude);
    highest = std::min(highest, tops[std::size_t(x)]);
    lowest = std::max(lowest, bottoms[std::size_t(x)]);
  }
  QList<QRect> runs;
  for (int y = highest; y < lowest; ++y) {
    for (int x = 0; x < columns;) {
      if (tops[std::size_t(x)] > y || bottoms[std::size_t(x)] <= y) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < columns && tops[std::size_t(x)] <= y && bottoms[std::size_t(x)] > y) ++x;
      runs.append(QRect(start, y, x - start, 1));
    }
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(colors.wave);
  painter.drawRects(runs);

  if (window) {
    QColor outline = colors.line;
    outline.setAlphaF(float(outline.alphaF() * kOutlineOpacity));
    painter.setPen(QPen(outline, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(xOf(window->start), 1), QPointF(xOf(window->end), height - 1)));
  }

  const double playX = xOf(playMs);
  if (playX >= 0 && playX <= width) {
    painter.setPen(QPen(colors.line, 2));
    painter.drawLine(QLineF(playX, 0, playX, height));
  }
  painter.restore();
}

bool SoundWavePainter::shouldRepaint(const SoundWavePainter& old) const {
  const bool samePeaks = peaks == old.peaks;
  return !(samePeaks && range == old.range && playMs == old.playMs && selection == old.selection &&
           window == old.window && colors.wave == old.colors.wave);
}
