#pragma once

#include "ui/theme/kelvo_tokens.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

// Where a column of content lies across `available` pixels: the whole of them up to `widest`,
// centred beyond. Narrow windows keep every pixel; wide ones get margins that grow alike.
struct ReadableSpan {
  int left = 0;
  int width = 0;
};
inline ReadableSpan readableSpan(int available, int widest = kelvo_tokens::kReadableWidth) {
  const int width = std::clamp(available, 0, std::max(widest, 0));
  return {(std::max(available, 0) - width) / 2, width};
}

// Holds one item at most `widest` wide, centred across the room it is given, and as tall as
// the item wants at that width. The room around the item stays empty (and see-through).
class ReadableWidthLayout : public QLayout {
public:
  explicit ReadableWidthLayout(QWidget* parent, int widest = kelvo_tokens::kReadableWidth);
  ~ReadableWidthLayout() override;

  int widest() const { return _widest; }

  void addItem(QLayoutItem* item) override;
  int count() const override { return _item ? 1 : 0; }
  QLayoutItem* itemAt(int index) const override { return index == 0 ? _item : nullptr; }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  QSize maximumSize() const override;
  void setGeometry(const QRect& rect) override;

private:
  QLayoutItem* _item = nullptr;
  int _widest;
};

// A see-through holder that keeps its one child at the readable width (or the width given),
// centred; narrower than that, the child takes the holder's whole width.
class KelvoReadableColumn : public QWidget {
  Q_OBJECT
public:
  explicit KelvoReadableColumn(QWidget* child, QWidget* parent = nullptr,
                               int widest = kelvo_tokens::kReadableWidth);
  QWidget* child() const { return _child; }

private:
  QWidget* _child;
};
