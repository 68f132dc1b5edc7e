#pragma once

#include <QWidget>

class MotionValue;

// The fold card's round arrow: a chevron pointing down while closed, turned half a turn to
// point up while open.
class KelvoFoldArrow : public QWidget {
  Q_OBJECT
public:
  KelvoFoldArrow(bool open, double size, QWidget* parent = nullptr);

  bool isOpen() const { return _open; }
  // Turns over 200 ms.
  void setOpen(bool open);
  // The chevron's present turn: 0 pointing down, 0.5 pointing up.
  double turn() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool _open;
  double _size;
  MotionValue* _turn;
};
