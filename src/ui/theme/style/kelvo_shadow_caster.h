#pragma once

#include "ui/theme/style/kelvo_shadow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// Casts the elevation shadows of a widget's rounded shape. It is a see-through sibling lying
// just under the widget in the same parent, a little larger than the widget, and paints the
// shadows from KelvoShadow's blurred masks, made once per size. Unlike a graphics effect it
// never renders the widget into a picture of its own, so what moves inside the widget (a
// progress sweep, a ripple) repaints only itself, and widgets that cast shadows may hold
// others that do. Like any child, the shadow shows only within the parent.
class KelvoShadowCaster : public QWidget {
  Q_OBJECT
public:
  // Follows target (its parent, place, stacking and visibility) for as long as it lives. The
  // shape has corners of this radius; a negative radius rounds the shorter side fully.
  KelvoShadowCaster(QWidget* target, double radius);

  void setRadius(double radius);
  void setShadows(QList<ShadowSpec> shadows);
  const QList<ShadowSpec>& shadows() const { return _shadows; }
  QWidget* target() const { return _target; }

  // The widgets that cast a shadow of this kind: the caster following target, if any.
  static KelvoShadowCaster* of(const QWidget* target);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QMargins reach() const;
  void follow();

  QPointer<QWidget> _target;
  double _radius;
  QList<ShadowSpec> _shadows;
};
