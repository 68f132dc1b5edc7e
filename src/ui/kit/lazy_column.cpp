#include "ui/kit/lazy_column.h"

#include <QEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace {
constexpr int kEstimatedRowHeight = 80;
}

LazyColumn::LazyColumn(KeyOf keyOf, Build build, Bind bind, QWidget* parent)
    : QAbstractScrollArea(parent), _keyOf(std::move(keyOf)), _build(std::move(build)), _bind(std::move(bind)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(24);
}

void LazyColumn::setCount(int count) {
  _count = count;
  // Rows that left the list go; rows still present are re-filled and kept.
  QSet<QString> present;
  for (int i = 0; i < count; ++i) present.insert(_keyOf(i));
  _dropRowsExcept(present);
  refresh();
}

void LazyColumn::refresh() {
  for (int i = 0; i < _count; ++i) {
    if (QWidget* row = _built.value(_keyOf(i))) _bind(row, i);
  }
  _layout();
}

void LazyColumn::setPadding(const QMargins& padding) {
  _padding = padding;
  _layout();
}

void LazyColumn::setSpacing(int spacing) {
  _spacing = spacing;
  _layout();
}

void LazyColumn::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  _layout();
}

void LazyColumn::scrollContentsBy(int, int) { _layout(); }

bool LazyColumn::viewportEvent(QEvent* event) {
  // A row that changes its size (a longer text, a new text size) moves the rows below it.
  if (event->type() == QEvent::LayoutRequest) _layout();
  return QAbstractScrollArea::viewportEvent(event);
}

int LazyColumn::_rowHeight(const QString& key) const {
  const auto found = _heights.constFind(key);
  if (found != _heights.constEnd()) return *found;
  return _heights.isEmpty() ? kEstimatedRowHeight : int(_measuredSum / _heights.size());
}

int LazyColumn::_measure(QWidget* row) const {
  const int width = std::max(0, viewport()->width() - _padding.left() - _padding.right());
  return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
}

void LazyColumn::_layout() {
  if (_laying) return;
  _laying = true;
  const int width = std::max(0, viewport()->width() - _padding.left() - _padding.right());
  const int height = viewport()->height();
  // Measuring a newly built row can change the heights above the view; a second pass then
  // places everything with the real heights.
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<int> tops(size_t(_count) + 1);
    int y = _padding.top();
    for (int i = 0; i < _count; ++i) {
      tops[size_t(i)] = y;
      y += _rowHeight(_keyOf(i)) + (i + 1 < _count ? _spacing : 0);
    }
    tops[size_t(_count)] = y;
    const int total = y + _padding.bottom();
    verticalScrollBar()->setPageStep(height);
    verticalScrollBar()->setRange(0, std::max(0, total - height));
    const int offset = verticalScrollBar()->value();
    // Half a screen above and below is built too, so a short scroll shows ready rows.
    const int from = offset - height / 2;
    const int to = offset + height + height / 2;
    const int first = int(std::upper_bound(tops.begin(), tops.end() - 1, from) - tops.begin()) - 1;
    int last = std::max(first, 0);
    while (last < _count && tops[size_t(last)] < to) ++last;
    const qint64 before = _measuredSum;
    const int known = int(_heights.size());
    _placeRows(tops, std::max(first, 0), last, width);
    QSet<QString> wanted;
    for (int i = std::max(first, 0); i < last; ++i) wanted.insert(_keyOf(i));
    _dropRowsExcept(wanted);
    if (_measuredSum == before && known == _heights.size()) break;
  }
  _laying = false;
}

void LazyColumn::_placeRows(const std::vector<int>& tops, int first, int last, int width) {
  const int offset = verticalScrollBar()->value();
  for (int i = first; i < last; ++i) {
    const QString key = _keyOf(i);
    QWidget* row = _built.value(key);
    if (!row) {
      row = _build(i);
      row->setParent(viewport());
      _bind(row, i);
      _built.insert(key, row);
    }
    const int measured = _measure(row);
    const auto old = _heights.constFind(key);
    if (old == _heights.constEnd() || *old != measured) {
      _measuredSum += measured - (old == _heights.constEnd() ? 0 : *old);
      _heights.insert(key, measured);
    }
    row->setGeometry(_padding.left(), tops[size_t(i)] - offset, width, measured);
    row->show();
  }
}

void LazyColumn::_dropRowsExcept(const QSet<QString>& wanted) {
  for (auto it = _built.begin(); it != _built.end();) {
    if (wanted.contains(it.key())) {
      ++it;
      continue;
    }
    // Later: a row may be in the middle of handling its own click.
    it.value()->hide();
    it.value()->deleteLater();
    it = _built.erase(it);
  }
}
