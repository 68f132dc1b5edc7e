#pragma once

#include <QList>
#include <QPointer>

class QAbstractScrollArea;
class QWidget;

// Keeps what the scrolling views inside a widget show where it is on the screen while room
// at their top comes or goes (a bar that appears above them): made before the change, it
// scrolls each view, once the change is laid out, by as much as the view itself moved. So
// what lay under the pointer still lies under it.
class ScrollHold {
public:
  explicit ScrollHold(QWidget* root);
  // Lays out `root`'s window now and scrolls the views back into place.
  void release();

private:
  struct Held {
    QPointer<QAbstractScrollArea> view;
    int top;  // of its viewport, on the screen
  };
  QPointer<QWidget> _root;
  QList<Held> _held;
};
