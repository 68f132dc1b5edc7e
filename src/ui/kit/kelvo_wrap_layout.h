#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right in rows, starting a new row when the width runs out, with
// the same gap between items and between rows.
class KelvoWrapLayout : public QLayout {
public:
  explicit KelvoWrapLayout(QWidget* parent, int gap);
  ~KelvoWrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

private:
  // Places the items when asked to; the height the rows take either way.
  int arrange(const QRect& rect, bool place) const;

  QList<QLayoutItem*> _items;
  int _gap;
};
