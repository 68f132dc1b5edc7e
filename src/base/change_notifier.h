#pragma once

#include <QObject>

// Something listeners can watch. Templates cannot carry signals of their own, so every
// value holder and service that "notifies its listeners" derives from this one class.
class ChangeNotifier : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  void notifyListeners() { emit changed(); }

signals:
  void changed();
};
