/*
 * Paints an icon glyph filled with the KelvoColors::soft colours instead of one flat colour. The
 * static paint draws the glyph in white into an offscreen image, then fills that image with
 * SourceIn so the fill lands only on the glyph; the widget's paintEvent calls it on its own rect.
 * The widget has a fixed size and ignores the mouse.
 */
#include "ui/kit/neon_icon.h"

#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tint.h"

#include <QImage>
#include <QPainter>

#include <cmath>

NeonIcon::NeonIcon(QString icon, double size, QWidget* parent)
    : QWidget(parent), _icon(std::move(icon)), _size(size) {
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NeonIcon::setIcon(const QString& icon) {
  if (icon == _icon) return;
  _icon = icon;
  update();
}

// The glyph is drawn once as a mask and the gradient kept only where the mask is, so the
// symbol keeps the font's own antialiased edges.
void NeonIcon::paint(QPainter& painter, const QRectF& box, const QString& icon, double size) {
  if (box.isEmpty()) return;
  // The image is made at the device's pixel ratio so the glyph is as sharp as one drawn directly;
  // with no device the ratio is 1.
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // expandedTo(1, 1) keeps a box smaller than one device pixel from giving an empty image.
  QImage mask((box.size() * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  mask.setDevicePixelRatio(ratio);
  mask.fill(Qt::transparent);
  {
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF local(QPointF(0, 0), box.size());
    Icons::paint(maskPainter, local, icon, Qt::white, size);
    // SourceIn keeps the fill only where the glyph has alpha, and with the glyph's alpha, so its
    // antialiased edges stay soft.
    maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    maskPainter.fillRect(local, KelvoColors::soft(1.0));
  }
  // The image's device pixel ratio makes drawImage map it back onto box at its logical size.
  painter.drawImage(box, mask);
}

void NeonIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, rect(), _icon, _size);
}
