#pragma once

#include "ui/theme/color_scheme.h"

#include <QPainterPath>
#include <QPointF>
#include <QWidget>

#include <optional>

class MotionValue;

// A surface that reacts to a tap: pressed highlight and a ripple spreading from the press,
// optional hover highlight, keyboard activation (Space, Enter) and an accessible button.
// Subclasses paint their own background, then call paintInk() over it. While it is not
// tappable it ignores the mouse, so presses reach whatever lies under it.
class KelvoTapTarget : public QWidget {
  Q_OBJECT
public:
  explicit KelvoTapTarget(QWidget* parent = nullptr);

  bool isTappable() const { return _tappable; }
  void setTappable(bool tappable);

  // The ink's colour role; on-surface unless set.
  void setInkRole(ColorRole role);
  void setHoverHighlight(bool on);
  // Corner radius of the ink; a negative radius gives a pill (half the height).
  void setInkRadius(double radius);

  // Announced to assistive technology as expanded or collapsed; nullopt for a plain button.
  void setExpandedState(std::optional<bool> expanded);
  std::optional<bool> expandedState() const { return _expanded; }

  // What a tap does: emits tapped() (this may be deleted by whoever listens).
  void activate();

signals:
  void tapped();

protected:
  virtual QPainterPath inkShape() const;
  virtual QColor inkColour() const;
  void paintInk(QPainter& painter);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void startRipple(QPointF origin);
  void endRipple();

  bool _tappable = true;
  bool _pressed = false;
  bool _hoverHighlight = false;
  bool _keyboardFocus = false;
  double _inkRadius = 0;
  ColorRole _inkRole = &ColorScheme::onSurface;
  std::optional<bool> _expanded;
  QPointF _origin;
  MotionValue* _spread;  // 0..1 of the distance to the farthest corner
  MotionValue* _fade;    // 1 while pressed, fading to 0 after release
};
