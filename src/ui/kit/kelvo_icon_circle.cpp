/*
 * Paints a tinted disc with a ring and an icon, in shades derived from one accent colour, and
 * reuses the tap target's ripple, clipped to the circle. The tapped signal runs the current
 * action. setAction also sets whether the circle can be tapped, so an empty action makes it inert.
 */
#include "ui/kit/kelvo_icon_circle.h"

#include "ui/theme/icons.h"
#include "ui/theme/kelvo_tint.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr double kBorder = 1.5;
constexpr double kIconShare = 0.52;
}  // namespace

KelvoIconCircle::KelvoIconCircle(QString icon, QColor colour, double diameter, std::function<void()> action,
                                 QWidget* parent)
    : KelvoTapTarget(parent), _icon(std::move(icon)), _colour(colour), _diameter(diameter) {
  // Rounded up, so a diameter of 40.5 gets a 41-pixel square.
  const int side = static_cast<int>(std::ceil(diameter));
  setFixedSize(side, side);
  // Connected once here; setAction only swaps the function this lambda calls.
  connect(this, &KelvoTapTarget::tapped, this, [this] {
    if (_action) _action();
  });
  setAction(std::move(action));
}

void KelvoIconCircle::setIcon(const QString& icon) {
  if (icon == _icon) return;
  _icon = icon;
  update();
}

void KelvoIconCircle::setColour(const QColor& colour) {
  if (colour == _colour) return;
  _colour = colour;
  update();
}

void KelvoIconCircle::setAction(std::function<void()> action) {
  _action = std::move(action);
  setTappable(static_cast<bool>(_action));
}

QPainterPath KelvoIconCircle::inkShape() const {
  QPainterPath circle;
  circle.addEllipse(QRectF(rect()));
  return circle;
}

QColor KelvoIconCircle::inkColour() const { return KelvoTint::inkOn(_colour); }

void KelvoIconCircle::paintEvent(QPaintEvent*) {
  const QColor ink = KelvoTint::inkOn(_colour);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  painter.setBrush(KelvoTint::fillOn(_colour));
  painter.setPen(QPen(withOpacity(ink, 0.7), kBorder));
  // Inset by half the 1.5 border so that the stroke lies fully inside the widget.
  const double inset = kBorder / 2;
  painter.drawEllipse(area.adjusted(inset, inset, -inset, -inset));
  // The ripple goes over the disc but under the icon.
  paintInk(painter);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Icons::paint(painter, area, _icon, ink, _diameter * kIconShare);
}
