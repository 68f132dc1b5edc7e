#pragma once

#include "ui/kit/tap_target.h"

#include <QColor>
#include <QString>

#include <functional>

// A circle tinted with an accent colour holding an icon in that accent. With an action it is a
// round button whose ripple stays inside the circle; without one it passes taps through.
class KelvoIconCircle : public KelvoTapTarget {
  Q_OBJECT
public:
  KelvoIconCircle(QString icon, QColor colour, double diameter, std::function<void()> action = {},
                  QWidget* parent = nullptr);

  QString icon() const { return _icon; }
  void setIcon(const QString& icon);
  QColor colour() const { return _colour; }
  void setColour(const QColor& colour);
  double diameter() const { return _diameter; }
  void setAction(std::function<void()> action);

protected:
  QPainterPath inkShape() const override;
  QColor inkColour() const override;
  void paintEvent(QPaintEvent* event) override;

private:
  QString _icon;
  QColor _colour;
  double _diameter;
  std::function<void()> _action;
};
