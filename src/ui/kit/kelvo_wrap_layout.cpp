/*
 * A QLayout that owns its items in a list and flows them into rows by their size hints, without
 * stretching any of them. arrange does the flowing both for measuring and for placing.
 * heightForWidth calls it without placing to learn how tall a given width makes the rows, and
 * setGeometry calls it with placing inside the margins.
 */
#include "ui/kit/kelvo_wrap_layout.h"

#include <QWidget>

#include <algorithm>

KelvoWrapLayout::KelvoWrapLayout(QWidget* parent, int gap) : QLayout(parent), _gap(gap) {
  setContentsMargins(0, 0, 0, 0);
}

KelvoWrapLayout::~KelvoWrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void KelvoWrapLayout::addItem(QLayoutItem* item) { _items.append(item); }

int KelvoWrapLayout::count() const { return int(_items.size()); }

// QList::value returns nullptr for an index out of range, which is what QLayout expects from
// itemAt past the end.
QLayoutItem* KelvoWrapLayout::itemAt(int index) const { return _items.value(index); }

QLayoutItem* KelvoWrapLayout::takeAt(int index) {
  return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

int KelvoWrapLayout::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  return arrange(QRect(0, 0, width - margins.left() - margins.right(), 0), false) + margins.top() + margins.bottom();
}

QSize KelvoWrapLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : _items)
    if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize KelvoWrapLayout::sizeHint() const {
  // One row as wide as it wants; the height follows the width it gets.
  int width = 0;
  for (QLayoutItem* item : _items)
    if (!item->isEmpty()) width += item->sizeHint().width() + (width > 0 ? _gap : 0);
  // The max with 1 keeps an empty layout from being measured at zero width.
  return {width, heightForWidth(std::max(width, 1))};
}

void KelvoWrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect.marginsRemoved(contentsMargins()), true);
}

int KelvoWrapLayout::arrange(const QRect& rect, bool place) const {
  int x = rect.x(), y = rect.y(), rowHeight = 0;
  for (QLayoutItem* item : _items) {
    if (item->isEmpty()) continue;
    const QSize size = item->sizeHint();
    // The x > rect.x() test keeps an item wider than the row on a row of its own instead of
    // wrapping before it. Example: width 100, gap 8, items 60 and 50; the second would start at 68
    // and end at 118, so it moves to the next row.
    if (x > rect.x() && x + size.width() > rect.right() + 1) {
      x = rect.x();
      y += rowHeight + _gap;
      rowHeight = 0;
    }
    if (place) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + _gap;
    rowHeight = std::max(rowHeight, size.height());
  }
  // The height stops at the bottom of the last row, with no trailing gap; with no visible items it
  // is 0.
  return y + rowHeight - rect.y();
}
