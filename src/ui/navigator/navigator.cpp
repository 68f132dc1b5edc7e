/*
 * Manages a stack of routes drawn through an overlay. Push, pop, remove and replace each update
 * _routes, complete the route's result, and mount or unmount its overlay entry. Each then calls
 * showTopmost and tells observers last. Routes are parented to the navigator and deleted later
 * after unmounting.
 */
#include "ui/navigator/navigator.h"

#include "ui/navigator/overlay.h"

#include <QApplication>

Navigator::Navigator(QWidget* parent) : QWidget(parent), _overlay(new Overlay(this)) {}

Navigator::~Navigator() {
  // Screens still open when the window goes complete with nothing.
  const QList<Route*> routes = _routes;
  // The list is emptied before completions run, so nothing reached from a completion sees a
  // closing route.
  _routes.clear();
  for (Route* route : routes) {
    route->_active = false;
    route->complete(QVariant());
  }
}

void Navigator::addObserver(NavigatorObserver* observer) {
  // Adding the same observer twice does nothing.
  if (!_observers.contains(observer)) _observers.append(observer);
}

void Navigator::removeObserver(NavigatorObserver* observer) { _observers.removeAll(observer); }

Navigator* Navigator::of(const QWidget* widget) {
  // An active route's navigator wins; otherwise the nearest Navigator ancestor is used.
  if (Route* route = Route::of(widget)) {
    if (route->isActive()) return route->navigator();
  }
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
  }
  return nullptr;
}

Navigator* Navigator::rootOf(const QWidget* widget) {
  Navigator* root = nullptr;
  // Calling of on a navigator finds the one enclosing it, so the loop climbs to the outermost
  // navigator.
  for (Navigator* navigator = of(widget); navigator; navigator = of(navigator)) root = navigator;
  return root;
}

void Navigator::setSafeArea(const QMargins& safeArea) {
  if (safeArea == _safeArea) return;
  _safeArea = safeArea;
  _overlay->relayout();
}

Route* Navigator::below(Route* route) const {
  const qsizetype at = _routes.indexOf(route);
  return at > 0 ? _routes.at(at - 1) : nullptr;
}

void Navigator::mount(Route* route) {
  route->setParent(this);
  route->_navigator = this;
  route->_active = true;
  OverlayEntry* entry = route->makeEntry();
  // New routes lie above everything the overlay holds now, banners included.
  _overlay->insert(entry);
}

void Navigator::unmount(Route* route) {
  route->_active = false;
  if (route->_entry) route->_entry->remove();
  // Deletion is deferred, so observers told after unmount still get a valid route pointer.
  route->deleteLater();
}

QFuture<QVariant> Navigator::push(Route* route) {
  Route* previous = currentRoute();
  // The route below gets its keyboard place back when it is on top again.
  if (previous && previous->_entry && previous->_entry->widget()) {
    QWidget* focus = QApplication::focusWidget();
    // Focus is remembered only if it lies inside the previous route's widget.
    if (previous->_entry->widget()->isAncestorOf(focus)) previous->_lastFocus = focus;
  }
  // The future is taken before mounting, and the caller gets it back.
  const QFuture<QVariant> result = route->result();
  _routes.append(route);
  mount(route);
  showTopmost();
  for (NavigatorObserver* observer : _observers) observer->didPush(route, previous);
  return result;
}

void Navigator::pop(QVariant result) {
  Route* route = currentRoute();
  if (!route) return;
  _routes.removeLast();
  // The route completes before it unmounts and before observers hear of the pop.
  route->complete(std::move(result));
  unmount(route);
  showTopmost();
  Route* previous = currentRoute();
  for (NavigatorObserver* observer : _observers) observer->didPop(route, previous);
}

QCoro::Task<bool> Navigator::maybePop(QVariant result) {
  QPointer<Route> route = currentRoute();
  // The bottom route is never popped.
  if (!route || _routes.size() < 2) co_return false;
  const bool allowed = co_await route->willPop();
  // While willPop was awaited, the route may have gone or stopped being on top.
  if (!allowed || !route || route != currentRoute()) co_return false;
  pop(std::move(result));
  co_return true;
}

void Navigator::removeRoute(Route* route) {
  const qsizetype at = _routes.indexOf(route);
  if (at < 0) return;
  Route* previous = at > 0 ? _routes.at(at - 1) : nullptr;
  _routes.removeAt(at);
  route->complete(QVariant());
  unmount(route);
  showTopmost();
  for (NavigatorObserver* observer : _observers) observer->didRemove(route, previous);
}

void Navigator::replace(Route* oldRoute, Route* newRoute) {
  const qsizetype at = _routes.indexOf(oldRoute);
  if (at < 0) {
    // An unknown old route leaves the stack unchanged; newRoute is deleted without being mounted.
    delete newRoute;
    return;
  }
  _routes[at] = newRoute;
  mount(newRoute);
  oldRoute->complete(QVariant());
  unmount(oldRoute);
  showTopmost();
  for (NavigatorObserver* observer : _observers) observer->didReplace(newRoute, oldRoute);
}

QFuture<QVariant> Navigator::pushReplacement(Route* route, QVariant result) {
  Route* old = currentRoute();
  if (!old) return push(route);
  // The old route is completed with the caller's result before replace runs.
  old->complete(std::move(result));
  const QFuture<QVariant> future = route->result();
  replace(old, route);
  return future;
}

// Only the topmost page shows, with whatever popups lie above it.
void Navigator::showTopmost() {
  // With no page route, topPage stays -1 and every route stays visible.
  qsizetype topPage = -1;
  for (qsizetype i = _routes.size() - 1; i >= 0; --i) {
    if (_routes.at(i)->isPageRoute()) {
      topPage = i;
      break;
    }
  }
  for (qsizetype i = 0; i < _routes.size(); ++i) {
    Route* route = _routes.at(i);
    // For example, with [page, page, popup], topPage is 1: route 0 is hidden, and routes 1 and 2
    // are shown.
    if (route->_entry && route->_entry->widget()) route->_entry->widget()->setVisible(i >= topPage);
  }
  // The top route takes the keyboard, so shortcuts of the screens below stay quiet; a route
  // that is on top again gives it back to the widget that had it.
  if (Route* top = currentRoute(); top && top->_entry && top->_entry->widget()) {
    QWidget* host = top->_entry->widget();
    QWidget* last = top->_lastFocus;
    top->_lastFocus.clear();
    // The saved widget gets focus back only if it is still inside the host, visible and enabled.
    if (last && host->isAncestorOf(last) && last->isVisibleTo(host) && last->isEnabled()) {
      last->setFocus(Qt::OtherFocusReason);
    } else if (!host->isAncestorOf(QApplication::focusWidget())) {
      host->setFocus(Qt::OtherFocusReason);
    }
  }
}

void Navigator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The overlay always covers the whole navigator.
  _overlay->setGeometry(rect());
}
