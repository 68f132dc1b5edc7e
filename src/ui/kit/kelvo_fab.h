#pragma once

#include "ui/theme/color_scheme.h"

#include <QAbstractButton>

// A large floating action button: a 96 square with rounded corners, raised on a shadow,
// with one symbol in the middle.
class KelvoFab : public QAbstractButton {
  Q_OBJECT
public:
  static constexpr int kSize = 96;

  KelvoFab(QString icon, QString tooltip, ColorRole background, ColorRole foreground, int iconSize,
           QWidget* parent = nullptr);

  QSize sizeHint() const override;
  // The button's own square inside the widget, which leaves room for the shadow.
  QRect face() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

private:
  QString _icon;
  ColorRole _background;
  ColorRole _foreground;
  int _iconSize;
};
