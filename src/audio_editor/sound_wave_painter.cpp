#include "audio_editor/sound_wave_painter.h"

#include "audio_editor/waveform_geometry.h"
#include "ui/theme/kelvo_tokens.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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

  painter.setPen(QPen(colors.wave, 1));
  const double half = height / 2;
  QList<QLineF> lines;
  lines.reserve(qsizetype(std::ceil(width)));
  const PeakPyramid none{{}};
  const PeakPyramid& envelope = peaks ? *peaks : none;
  for (int x = 0; x < width; ++x) {
    const float level = WaveformGeometry::columnLevel(envelope, peaksPerSecond, range, width, x);
    const double amplitude = std::max(double(level) * (half - 2), 0.5);
    lines.append(QLineF(x + 0.5, half - amplitude, x + 0.5, half + amplitude));
  }
  painter.drawLines(lines);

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
