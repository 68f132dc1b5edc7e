#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A small circular busy indicator: a turning arc with a 2-pixel stroke in a square of the
// given size, in the given colour, or without one in the theme's primary colour. It turns
// only while shown and motion is on.
class KelvoBusyDot : public QWidget {
  Q_OBJECT
public:
  static constexpr double kStroke = 2;

  KelvoBusyDot(double size, QColor colour = {}, QWidget* parent = nullptr);

  QColor colour() const { return _colour; }
  // An invalid colour follows the theme's primary colour.
  void setColour(const QColor& colour);
  // The colour it draws in now.
  QColor ink() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  QColor _colour;
  QVariantAnimation* _spin;
};
