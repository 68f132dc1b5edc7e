#pragma once

#include <QString>
#include <QWidget>

// An icon symbol painted with the pastel gradient (lilac, orchid, apricot) from the top left
// to the bottom right of its box instead of a flat colour.
class NeonIcon : public QWidget {
  Q_OBJECT
public:
  NeonIcon(QString icon, double size, QWidget* parent = nullptr);

  QString icon() const { return _icon; }
  void setIcon(const QString& icon);
  double iconSize() const { return _size; }

  // The same drawing for painters elsewhere: the symbol centred in box at size.
  static void paint(QPainter& painter, const QRectF& box, const QString& icon, double size);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString _icon;
  double _size;
};
