#pragma once

#include <QObject>

class QAbstractScrollArea;
class QWidget;
class QTimer;
class PullToRefresh;
class RefreshIndicator;

// Turns touch drags and trackpad scrolls past the top of a scroll area into pulls, and
// shows the turning indicator at the top while pulling and refreshing.
class RefreshGlue : public QObject {
  Q_OBJECT
public:
  RefreshGlue(QAbstractScrollArea* area, PullToRefresh* pull);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool _atTop() const;
  bool _wheel(class QWheelEvent* event);
  bool _touch(class QTouchEvent* event);
  void _place();

  QAbstractScrollArea* _area;
  // Kept apart from the area, whose own part is gone while its children are destroyed.
  QWidget* _viewport;
  PullToRefresh* _pull;
  RefreshIndicator* _indicator;
  QTimer* _quiet;  // trackpads without scroll phases: a pause counts as letting go
  double _lastTouchY = 0;
};
