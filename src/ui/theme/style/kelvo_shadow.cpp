/*
 * Renders soft shadows of rounded rectangles in software. The shape is drawn into an 8-bit alpha
 * mask with room around it, and three horizontal and vertical box-blur passes approximate a
 * Gaussian. The mask then cuts a solid fill of the shadow colour down to shape. The finished
 * pixmap is stored in QPixmapCache, keyed by size, corner radius, blur and colour, so repeated
 * paints of the same shape reuse it.
 */
#include "ui/theme/style/kelvo_shadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <array>
#include <cmath>

namespace {
// The factor is about 1/√3. A blur of 0 or less gives sigma 0, and boxRadii then returns all zero
// radii, so nothing is blurred. Blur 8 gives sigma 5.118.
double sigmaOf(double blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

// Three box blurs in a row come within a few percent of a Gaussian.
std::array<int, 3> boxRadii(double sigma) {
  // The ideal odd box width w for three passes, from 3(w² - 1)/12 = σ².
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = int(std::floor(ideal));
  // Box widths must be odd so each window centres on a pixel.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  // m is how many passes take the narrower width so the summed variance comes closest to σ². For
  // sigma 5.118: ideal 10.28, lower 9, upper 11, m = round(1.14) = 1, giving radii {4, 5, 5}.
  const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 4.0 * 3 * lower - 3.0 * 3) /
                              (-4.0 * lower - 4));
  std::array<int, 3> radii{};
  for (int i = 0; i < 3; ++i) radii[i] = ((i < m ? lower : upper) - 1) / 2;
  return radii;
}

// One running-sum box blur of an 8-bit mask along rows (or columns when transposed).
void boxBlur(QImage& mask, int radius, bool vertical) {
  if (radius <= 0) return;
  const int lines = vertical ? mask.width() : mask.height();
  const int length = vertical ? mask.height() : mask.width();
  const qsizetype stride = mask.bytesPerLine();
  uchar* bits = mask.bits();
  // A copy of the line is needed: the output is written in place, while the running sum still
  // subtracts the old values.
  std::vector<int> line(length);
  const int window = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> uchar& { return vertical ? bits[i * stride + l] : bits[l * stride + i]; };
    for (int i = 0; i < length; ++i) line[i] = at(i);
    int sum = 0;
    // Pixels outside the line count as zero, so alpha fades towards the edges; the reach margin
    // keeps the shape clear of them.
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? line[i] : 0;
    for (int i = 0; i < length; ++i) {
      // Adding window / 2 rounds the average to the nearest value instead of down.
      at(i) = uchar((sum + window / 2) / window);
      const int out = i - radius;
      const int in = i + radius + 1;
      if (out >= 0) sum -= line[out];
      if (in < length) sum += line[in];
    }
  }
}

QPixmap blurredShape(const QSizeF& shapeSize, double radius, const ShadowSpec& shadow, int reach) {
  // The shape's size rounded up, plus reach on every side.
  const QSize size(int(std::ceil(shapeSize.width())) + 2 * reach, int(std::ceil(shapeSize.height())) + 2 * reach);
  const QString key = QStringLiteral("kelvo-shadow-%1x%2-%3-%4-%5")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(radius)
                          .arg(shadow.blur)
                          .arg(shadow.colour.rgba(), 0, 16);
  QPixmap cached;
  // A hit skips all the drawing and blurring; after an eviction the pixmap is simply rebuilt.
  if (QPixmapCache::find(key, &cached)) return cached;

  QImage mask(size, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(QPointF(reach, reach), shapeSize), radius, radius);
  }
  // Each radius blurs the rows and then the columns, six passes in all.
  for (int r : boxRadii(sigmaOf(shadow.blur))) {
    boxBlur(mask, r, false);
    boxBlur(mask, r, true);
  }
  QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
  tinted.fill(shadow.colour);
  {
    QPainter p(&tinted);
    // DestinationIn keeps the fill colour and scales it by the mask's alpha.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
  }
  cached = QPixmap::fromImage(tinted);
  QPixmapCache::insert(key, cached);
  return cached;
}
}  // namespace

int KelvoShadow::reach(const ShadowSpec& shadow) {
  // Three sigmas plus any positive spread. Blur 8 with no spread gives ceil(15.35) = 16.
  return int(std::ceil(3 * sigmaOf(shadow.blur) + std::max(0.0, shadow.spread)));
}

void KelvoShadow::paint(QPainter& painter, const QRectF& shape, double radius, const ShadowSpec& shadow) {
  // A fully transparent colour or an empty shape draws nothing.
  if (shadow.colour.alpha() == 0 || shape.isEmpty()) return;
  const QRectF grown = shape.adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
  // Spread grows the corner radius along with the rectangle, and a negative spread never drives it
  // below 0.
  const double grownRadius = std::max(0.0, radius + shadow.spread);
  const int r = reach(shadow);
  const QPixmap pixmap = blurredShape(grown.size(), grownRadius, shadow, r);
  // The pixmap carries r pixels of margin, so its origin moves back by r for the shape to land on
  // grown plus offset.
  painter.drawPixmap(grown.topLeft() + shadow.offset - QPointF(r, r), pixmap);
}

QList<ShadowSpec> KelvoShadow::elevation6(const QColor& shadowColour) {
  auto tone = [&](double opacity) {
    QColor c = shadowColour;
    // setAlphaF replaces the given colour's alpha rather than scaling it.
    c.setAlphaF(float(opacity));
    return c;
  };
  return {
      {tone(0.20), 5, {0, 3}, -1},
      {tone(0.14), 10, {0, 6}, 0},
      {tone(0.12), 18, {0, 1}, 0},
  };
}
