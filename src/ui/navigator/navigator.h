#pragma once

#include "ui/navigator/navigator_observer.h"
#include "ui/navigator/route.h"

#include <QList>
#include <QMargins>
#include <QWidget>

#include <qcoro/qcorotask.h>

class Overlay;

// A stack of routes shown in one overlay, inside the main window. Popped, removed and
// replaced routes complete their results and are deleted soon after.
class Navigator : public QWidget {
  Q_OBJECT
public:
  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;

  // Observers are not owned and are told in the order they were added.
  void addObserver(NavigatorObserver* observer);
  void removeObserver(NavigatorObserver* observer);

  // Takes the route; its result tells how it was closed.
  QFuture<QVariant> push(Route* route);
  // Closes the top route with a result.
  void pop(QVariant result = {});
  // Closes the top route unless it refuses; false when nothing was closed.
  QCoro::Task<bool> maybePop(QVariant result = {});
  bool canPop() const { return _routes.size() > 1; }
  void removeRoute(Route* route);
  void replace(Route* oldRoute, Route* newRoute);
  QFuture<QVariant> pushReplacement(Route* route, QVariant result = {});

  Route* currentRoute() const { return _routes.isEmpty() ? nullptr : _routes.last(); }
  const QList<Route*>& routes() const { return _routes; }
  Overlay* overlay() const { return _overlay; }

  // The navigator that shows the widget, or none.
  static Navigator* of(const QWidget* widget);
  // The outermost navigator that holds the widget: where dialogs and sheets go.
  static Navigator* rootOf(const QWidget* widget);

  // The parts of the area that system bars or cut-outs cover. Desktop windows have none; a
  // host that draws over its window sets them.
  QMargins safeArea() const { return _safeArea; }
  void setSafeArea(const QMargins& safeArea);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  friend class Route;
  void mount(Route* route);
  void unmount(Route* route);
  void showTopmost();
  Route* below(Route* route) const;

  Overlay* _overlay;
  QList<Route*> _routes;
  QList<NavigatorObserver*> _observers;
  QMargins _safeArea;
};
