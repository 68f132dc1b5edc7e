/*
 * A fixed-size widget that ignores the mouse and paints one icon glyph in a single colour through
 * Icons::paint. setIcon and setColour repaint only when the value really changes.
 */
#include "ui/kit/kelvo_symbol.h"

#include "ui/theme/icons.h"

#include <QPainter>

#include <cmath>

KelvoSymbol::KelvoSymbol(QString icon, double size, QColor colour, QWidget* parent)
    : QWidget(parent), _icon(std::move(icon)), _size(size), _colour(colour) {
  // Rounding up means a fractional size such as 22.5 gets a 23-pixel square rather than losing its
  // last part.
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KelvoSymbol::setIcon(const QString& icon) {
  if (icon == _icon) return;
  _icon = icon;
  update();
}

void KelvoSymbol::setColour(const QColor& colour) {
  if (colour == _colour) return;
  _colour = colour;
  update();
}

void KelvoSymbol::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  Icons::paint(painter, rect(), _icon, _colour, _size);
}
