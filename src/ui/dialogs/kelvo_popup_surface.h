#pragma once

#include "ui/theme/color_scheme.h"

#include <QWidget>

// How a popup's surface looks. A dialog's is a raised card rounded all round; a bottom sheet's
// stands on the window's bottom edge, rounded at the top only, and casts no shadow.
struct PopupSurfaceStyle {
  double radius = 0;
  bool roundedBottom = true;
  // The scheme's colour it is filled with; the scheme's surface where that one is unset.
  QColor ColorScheme::*fill = nullptr;
  bool raised = false;
  // The width it asks for; whoever places it may give it less.
  int wishedWidth = 0;

  static PopupSurfaceStyle dialog();
  static PopupSurfaceStyle sheet();
};

// The surface a dialog or a bottom sheet lies on, holding its content. As tall as its
// content wants at its width.
class KelvoPopupSurface : public QWidget {
  Q_OBJECT
public:
  KelvoPopupSurface(QWidget* content, PopupSurfaceStyle style, QWidget* parent = nullptr);

  QWidget* content() const { return _content; }
  const PopupSurfaceStyle& style() const { return _style; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  QWidget* _content;
  PopupSurfaceStyle _style;
};
