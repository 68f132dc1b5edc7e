#pragma once

#include <QWidget>

class KelvoBevel;
class KelvoTapTarget;

// A tappable card: the child with 12 of inner space on the sides and 4 above and below, on an
// ink surface inside a bevel of radius 16, with 4 of space above and below the card.
class KelvoCard : public QWidget {
  Q_OBJECT
public:
  explicit KelvoCard(QWidget* child, QWidget* parent = nullptr);

  QWidget* child() const { return _child; }
  KelvoBevel* bevel() const { return _bevel; }
  // The ink surface round the child; a card whose owner never listens to clicked() may turn
  // its ripple off with surface()->setTappable(false).
  KelvoTapTarget* surface() const { return _surface; }

signals:
  void clicked();

private:
  QWidget* _child;
  KelvoTapTarget* _surface;
  KelvoBevel* _bevel;
};
