#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// An icon symbol in one flat colour, in a square of its size.
class KelvoSymbol : public QWidget {
  Q_OBJECT
public:
  KelvoSymbol(QString icon, double size, QColor colour, QWidget* parent = nullptr);

  QString icon() const { return _icon; }
  void setIcon(const QString& icon);
  QColor colour() const { return _colour; }
  void setColour(const QColor& colour);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString _icon;
  double _size;
  QColor _colour;
};
