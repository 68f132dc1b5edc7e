/*
 * Keeps a key and a height for every row, but widgets only for the rows near the view. setCount
 * reads all keys, keeps the measured heights of keys still present and drops the widgets of keys
 * that left. _layout computes row tops from measured or average heights, sets the scroll range,
 * builds and places the rows within half a screen of the view through _placeRows, and drops the
 * rest through _dropRowsExcept. Scrolls, resizes, layout requests and the setters all lead to
 * _layout, which _laying guards against re-entry.
 */
#include "ui/kit/lazy_column.h"

#include <QApplication>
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
  // The focused key and its old index must be read before _keys and _indexOf are rebuilt, or the
  // old index is lost.
  const QString focused = _focusedKey();
  const int focusedIndex = _indexOf.value(focused, -1);
  _count = count;
  _keys.resize(size_t(count));
  // Reset to -1, then refilled by key below, so a measured height follows its row to a new index.
  _rowHeights.assign(size_t(count), -1);
  // Rows that left the list go; rows still present are re-filled and kept.
  QSet<QString> present;
  _indexOf.clear();
  for (int i = 0; i < count; ++i) {
    _keys[size_t(i)] = _keyOf(i);
    _indexOf.insert(_keys[size_t(i)], i);
    present.insert(_keys[size_t(i)]);
    _rowHeights[size_t(i)] = _heights.value(_keys[size_t(i)], -1);
  }
  // Dropping the heights of keys that left keeps _measuredSum equal to the sum of _heights, which
  // the average in _rowHeight relies on.
  for (auto it = _heights.begin(); it != _heights.end();) {
    if (present.contains(it.key())) {
      ++it;
    } else {
      _measuredSum -= it.value();
      it = _heights.erase(it);
    }
  }
  if (_dropRowsExcept(present)) emit builtRowsChanged();
  refresh();
  // The keyboard stays in the list: on the row that took the place of the one that left.
  if (focusedIndex >= 0 && !present.contains(focused) && count > 0) {
    // Example: focus on index 7, then the count drops to 5 with that row gone; focus moves to
    // index min(7, 4) = 4.
    if (QWidget* row = showRow(std::min(focusedIndex, count - 1))) row->setFocus(Qt::OtherFocusReason);
  }
}

void LazyColumn::rekey(const QString& from, const QString& to) {
  const int index = _indexOf.value(from, -1);
  // A target key already in use would give two indexes one key, so the call does nothing.
  if (index < 0 || _indexOf.contains(to)) return;
  _keys[size_t(index)] = to;
  _indexOf.remove(from);
  _indexOf.insert(to, index);
  if (_heights.contains(from)) _heights.insert(to, _heights.take(from));
  if (QWidget* row = _built.take(from)) {
    _built.insert(to, row);
    emit builtRowsChanged();
  }
}

void LazyColumn::refresh() {
  for (int i = 0; i < _count; ++i) {
    // Only built rows are filled here; an unbuilt row is filled by _placeRows when it is built.
    if (QWidget* row = _built.value(_keys[size_t(i)])) _bind(row, i);
  }
  _layout();
}

void LazyColumn::refreshRow(const QString& key) {
  QWidget* row = _built.value(key);
  if (!row) return;
  const int index = _indexOf.value(key, -1);
  if (index < 0) return;
  _bind(row, index);
  const int measured = _measure(row);
  // With an unchanged height the row was filled in place and nothing below it needs to move.
  if (measured == _rowHeights[size_t(index)]) return;
  _remember(index, measured);
  _layout();
}

QWidget* LazyColumn::showRow(int index) {
  if (index < 0 || index >= _count) return nullptr;
  // Rows above it may be unbuilt and counted by the average; building this one can change
  // its own height and theirs, so place it, then look again.
  for (int pass = 0; pass < 3; ++pass) {
    int top = _padding.top();
    for (int i = 0; i < index; ++i) top += _rowHeight(i) + _spacing;
    const int bottom = top + _rowHeight(index);
    QScrollBar* bar = verticalScrollBar();
    const int view = viewport()->height();
    int offset = bar->value();
    if (top < offset) offset = top;
    // Example: view 600, offset 1000, row from 1700 to 1780; the offset becomes 1180, the least
    // scroll that shows the row's bottom edge.
    if (bottom > offset + view) offset = bottom - view;
    if (offset != bar->value()) {
      // A changed value reaches scrollContentsBy, which lays out; with no change _layout is called
      // directly so the row gets built.
      bar->setValue(offset);
    } else {
      _layout();
    }
    QWidget* row = _built.value(_keys[size_t(index)]);
    // The row is returned only once it is built and wholly inside the viewport; otherwise the next
    // pass uses the heights measured in this one.
    if (row && row->y() >= 0 && row->y() + row->height() <= view) return row;
  }
  return _built.value(_keys[size_t(index)]);
}

void LazyColumn::setPadding(const QMargins& padding) {
  _padding = padding;
  _layout();
}

void LazyColumn::setSpacing(int spacing) {
  _spacing = spacing;
  _layout();
}

void LazyColumn::setMaxRowWidth(int width) {
  _maxRowWidth = width;
  _layout();
}

ReadableSpan LazyColumn::_rowSpan() const {
  const int available = std::max(0, viewport()->width() - _padding.left() - _padding.right());
  const ReadableSpan span = _maxRowWidth > 0 ? readableSpan(available, _maxRowWidth) : ReadableSpan{0, available};
  return {_padding.left() + span.left, span.width};
}

void LazyColumn::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  _layout();
}

// Rows are child widgets placed at absolute positions, so a scroll places them again at the new
// offset instead of moving pixels.
void LazyColumn::scrollContentsBy(int, int) { _layout(); }

bool LazyColumn::viewportEvent(QEvent* event) {
  // A row that changes its size (a longer text, a new text size) moves the rows below it.
  if (event->type() == QEvent::LayoutRequest) _layout();
  return QAbstractScrollArea::viewportEvent(event);
}

int LazyColumn::_rowHeight(int index) const {
  const int known = _rowHeights[size_t(index)];
  if (known >= 0) return known;
  // Example: three measured rows totalling 270 give 90 for each unmeasured row; with none measured
  // yet, 80.
  return _heights.isEmpty() ? kEstimatedRowHeight : int(_measuredSum / _heights.size());
}

void LazyColumn::_remember(int index, int height) {
  const QString& key = _keys[size_t(index)];
  const auto old = _heights.constFind(key);
  // Only the difference from an earlier height is added, so measuring a row again keeps the sum
  // exact.
  _measuredSum += height - (old == _heights.constEnd() ? 0 : *old);
  _heights.insert(key, height);
  _rowHeights[size_t(index)] = height;
}

int LazyColumn::_measure(QWidget* row) const {
  const int width = _rowSpan().width;
  return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
}

void LazyColumn::_layout() {
  // Placing rows and setting the scroll range can lead back here through layout requests or
  // scrolls; the flag turns those nested calls away.
  if (_laying) return;
  _laying = true;
  const int width = _rowSpan().width;
  const int height = viewport()->height();
  bool builtChanged = false;
  // Measuring a newly built row can change the heights above the view; a second pass then
  // places everything with the real heights.
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<int> tops(size_t(_count) + 1);
    int y = _padding.top();
    for (int i = 0; i < _count; ++i) {
      tops[size_t(i)] = y;
      y += _rowHeight(i) + (i + 1 < _count ? _spacing : 0);
    }
    tops[size_t(_count)] = y;
    const int total = y + _padding.bottom();
    verticalScrollBar()->setPageStep(height);
    verticalScrollBar()->setRange(0, std::max(0, total - height));
    // setRange may clamp the value, so the offset is read only after it.
    const int offset = verticalScrollBar()->value();
    // Half a screen above and below is built too, so a short scroll shows ready rows.
    const int from = offset - height / 2;
    const int to = offset + height + height / 2;
    // upper_bound finds the first top past `from`; one before it is the row that contains `from`,
    // or -1 when `from` lies above the first row, hence the max with 0 below.
    const int first = int(std::upper_bound(tops.begin(), tops.end() - 1, from) - tops.begin()) - 1;
    int last = std::max(first, 0);
    while (last < _count && tops[size_t(last)] < to) ++last;
    const qint64 before = _measuredSum;
    const int known = int(_heights.size());
    builtChanged |= _placeRows(tops, std::max(first, 0), last, width);
    QSet<QString> wanted;
    for (int i = std::max(first, 0); i < last; ++i) wanted.insert(_keys[size_t(i)]);
    // The focused row stays, in its place, even far out of view.
    if (const int focused = _indexOf.value(_focusedKey(), -1); focused >= 0 && !wanted.contains(_keys[size_t(focused)])) {
      _placeRows(tops, focused, focused + 1, width);
      wanted.insert(_keys[size_t(focused)]);
    }
    builtChanged |= _dropRowsExcept(wanted);
    // When no height was added or changed, the tops used were exact and the loop ends; otherwise
    // another pass, up to three in all, places rows again.
    if (_measuredSum == before && known == _heights.size()) break;
  }
  _laying = false;
  if (builtChanged) emit builtRowsChanged();
}

bool LazyColumn::_placeRows(const std::vector<int>& tops, int first, int last, int width) {
  const int offset = verticalScrollBar()->value();
  const int left = _rowSpan().left;
  bool built = false;
  for (int i = first; i < last; ++i) {
    const QString& key = _keys[size_t(i)];
    QWidget* row = _built.value(key);
    if (!row) {
      row = _build(i);
      // Parented to the viewport so the row is clipped to the visible area.
      row->setParent(viewport());
      _bind(row, i);
      _built.insert(key, row);
      built = true;
    }
    const int measured = _measure(row);
    if (_rowHeights[size_t(i)] != measured) _remember(i, measured);
    // Tops are in content coordinates; subtracting the offset gives viewport coordinates, and the
    // row gets its measured height, not the estimate.
    row->setGeometry(left, tops[size_t(i)] - offset, width, measured);
    row->show();
  }
  return built;
}

bool LazyColumn::_dropRowsExcept(const QSet<QString>& wanted) {
  bool dropped = false;
  for (auto it = _built.begin(); it != _built.end();) {
    if (wanted.contains(it.key())) {
      ++it;
      continue;
    }
    // Later: a row may be in the middle of handling its own click.
    it.value()->hide();
    it.value()->deleteLater();
    it = _built.erase(it);
    dropped = true;
  }
  return dropped;
}

QString LazyColumn::_focusedKey() const {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return {};
  for (auto it = _built.cbegin(); it != _built.cend(); ++it) {
    // isAncestorOf counts focus on a child of the row, such as a button inside it, as focus on the
    // row.
    if (it.value() == focus || it.value()->isAncestorOf(focus)) return it.key();
  }
  return {};
}
