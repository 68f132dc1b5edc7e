#pragma once

#include "ui/theme/style/kelvo_shadow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

// Casts the elevation shadows of a widget's rounded shape. It is a see-through widget lying
// just under the widget and a little larger, painting the shadows from KelvoShadow's blurred
// masks, made once per size. Unlike a graphics effect it never renders the widget into a
// picture of its own, so what moves inside the widget (a progress sweep, a ripple) repaints
// only itself, and widgets that cast shadows may hold others that do.
//
// A widget can draw only inside its parent, and a card's parent is often a wrapper that adds
// no more than a few pixels of margin. So the caster climbs past such wrappers (ancestors with
// less room than the shadow on every side) to the first ancestor with room on some side, but
// never beyond the content of a scroll view, a popup, a marked layer or the window. It lies
// there stacked under the branch that holds the widget, and follows its place, size and
// visibility.
class KelvoShadowCaster : public QWidget {
  Q_OBJECT
public:
  // A layer that marks itself with this property keeps the shadows of what it holds (the
  // navigator's overlay, whose entries lie over everything else).
  static inline const char* const kBoundaryProperty = "kelvoShadowBoundary";

  // The shape has corners of this radius; a negative radius rounds the shorter side fully.
  KelvoShadowCaster(QWidget* target, double radius);

  void setRadius(double radius);
  void setShadows(QList<ShadowSpec> shadows);
  const QList<ShadowSpec>& shadows() const { return _shadows; }
  QWidget* target() const { return _target; }

  // The caster that follows target, if any.
  static KelvoShadowCaster* of(const QWidget* target);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  QMargins reach() const;
  void follow();
  void watch(const QList<QWidget*>& chain);

  QPointer<QWidget> _target;
  double _radius;
  QList<ShadowSpec> _shadows;
  QList<QPointer<QWidget>> _watched;  // the target and its ancestors below the caster's parent
};
