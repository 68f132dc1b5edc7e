#pragma once

#include <QPointer>
#include <QWidget>

class KelvoShadowCaster;

// A softly lit raised surface: a pastel rim round an inner box lit from above, casting a
// shadow. The shadow falls outside the widget, so leave a little room below it; it is drawn
// by a KelvoShadowCaster, so what moves inside the bevel repaints only itself.
class KelvoBevel : public QWidget {
  Q_OBJECT
public:
  // child may be null; it is laid 1 pixel inside the rim and becomes a child of the bevel.
  explicit KelvoBevel(QWidget* child, double radius = 16, QWidget* parent = nullptr);

  QWidget* child() const { return _child; }
  double radius() const { return _radius; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* _child;
  double _radius;
  QPointer<KelvoShadowCaster> _shadow;  // lives beside the bevel, in its parent
};
