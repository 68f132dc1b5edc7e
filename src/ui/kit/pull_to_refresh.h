#pragma once

#include <QObject>

// How far the user has pulled a list down past its top, and whether that started a
// refresh. Input glue feeds it; the indicator draws it.
class PullToRefresh : public QObject {
  Q_OBJECT
public:
  static constexpr double kTrigger = 80;  // logical pixels of pull that start a refresh

  using QObject::QObject;

  double distance() const { return _distance; }
  bool refreshing() const { return _refreshing; }

  // Pulls further down (or back up, when negative). Ignored while a refresh runs.
  void pull(double pixels);
  // The finger or the trackpad let go: far enough starts a refresh.
  void release();
  // The refresh is done.
  void finished();
  // A refresh started from elsewhere (a key): shows the same way.
  void start();

signals:
  void refreshRequested();
  void changed();

private:
  double _distance = 0;
  bool _refreshing = false;
};
