/*
 * Implements a one-item layout that narrows its item to at most _widest and centres it, plus a
 * holder widget that wraps a child in that layout. Width-dependent queries go through
 * readableSpan, so the item's height is asked for at the width setGeometry will really give it.
 * The layout owns its item: adding a new one deletes the old one, and takeAt hands it back.
 */
#include "ui/kit/readable_width.h"

#include <QWidget>

#include <utility>

ReadableWidthLayout::ReadableWidthLayout(QWidget* parent, int widest) : QLayout(parent), _widest(widest) {
  setContentsMargins(0, 0, 0, 0);
}

ReadableWidthLayout::~ReadableWidthLayout() { delete _item; }

void ReadableWidthLayout::addItem(QLayoutItem* item) {
  // Only one item is kept, so a second addItem deletes the first.
  delete _item;
  _item = item;
}

QLayoutItem* ReadableWidthLayout::takeAt(int index) {
  if (index != 0 || !_item) return nullptr;
  return std::exchange(_item, nullptr);
}

Qt::Orientations ReadableWidthLayout::expandingDirections() const {
  // The room beside the column is the holder's to take, whatever the item wants.
  return Qt::Horizontal | (_item ? _item->expandingDirections() & Qt::Vertical : Qt::Orientations());
}

bool ReadableWidthLayout::hasHeightForWidth() const { return _item && _item->hasHeightForWidth(); }

int ReadableWidthLayout::heightForWidth(int width) const {
  if (!_item) return 0;
  const QMargins margins = contentsMargins();
  const int inner = width - margins.left() - margins.right();
  // Example: widest 600 and width 1000 ask the item for its height at 600, the width it will get,
  // not at 1000.
  return _item->heightForWidth(readableSpan(inner, _widest).width) + margins.top() + margins.bottom();
}

QSize ReadableWidthLayout::minimumSize() const {
  const QMargins margins = contentsMargins();
  const QSize least = _item ? _item->minimumSize() : QSize(0, 0);
  return least.grownBy(margins);
}

QSize ReadableWidthLayout::sizeHint() const {
  const QMargins margins = contentsMargins();
  QSize wish = _item ? _item->sizeHint() : QSize(0, 0);
  // Only the hint is capped at widest; minimumSize keeps the item's own minimum even when it is
  // wider.
  wish.setWidth(std::min(wish.width(), _widest));
  return wish.grownBy(margins);
}

QSize ReadableWidthLayout::maximumSize() const {
  const int tallest = _item ? _item->maximumSize().height() : QLAYOUTSIZE_MAX;
  // The width is unbounded, so the holder can take any room beside the column.
  return {QLAYOUTSIZE_MAX, std::min(QLAYOUTSIZE_MAX, tallest + contentsMargins().top() + contentsMargins().bottom())};
}

void ReadableWidthLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  if (!_item) return;
  const QRect inner = contentsRect();
  const ReadableSpan span = readableSpan(inner.width(), _widest);
  // Example: an inner width of 1000 with widest 600 gives left 200 and width 600; an inner width
  // of 400 gives left 0 and width 400.
  _item->setGeometry(QRect(inner.x() + span.left, inner.y(), span.width, inner.height()));
}

KelvoReadableColumn::KelvoReadableColumn(QWidget* child, QWidget* parent, int widest)
    : QWidget(parent), _child(child) {
  auto* layout = new ReadableWidthLayout(this, widest);
  layout->addWidget(child);
  QSizePolicy policy = child->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Expanding);
  // The holder keeps the child's vertical policy but always expands horizontally, in line with
  // expandingDirections.
  setSizePolicy(policy);
}
