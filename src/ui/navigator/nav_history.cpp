/*
 * Keeps a forward list of page routes popped by a navigator. Back asks the navigator to pop.
 * Forward pushes a new page built from the stored builder and settings. Entries are dropped when
 * they cannot come back. Change notifications are queued and merged into one per event loop turn.
 */
#include "ui/navigator/nav_history.h"

#include "base/detached.h"
#include "ui/navigator/navigator.h"

#include <QTimer>

NavHistory& NavHistory::instance() {
  // Allocated once and never deleted, so it lasts for the whole program.
  static auto* history = new NavHistory();
  return *history;
}

bool NavHistory::canBack(const QWidget* context) const {
  Route* route = Route::of(context);
  Navigator* navigator = route && route->isActive() ? route->navigator() : nullptr;
  if (!navigator) return false;
  // A route at index 0 has nothing under it to go back to.
  return navigator->routes().indexOf(route) > 0;
}

void NavHistory::back(const QWidget* context) {
  if (!canBack(context)) return;
  QPointer<Navigator> navigator = Route::of(context)->navigator();
  auto ask = [](QPointer<Navigator> navigator) -> QCoro::Task<> {
    // The navigator may be gone by the time the coroutine runs.
    if (navigator) co_await navigator->maybePop();
  };
  startDetached(ask(navigator), QStringLiteral("back"));
}

// The context is ignored; only the last entry's navigator must still exist.
bool NavHistory::canForward(const QWidget*) const { return !_ahead.isEmpty() && !_ahead.last().navigator.isNull(); }

std::optional<QFuture<QVariant>> NavHistory::forward(const QWidget* context) {
  if (!canForward(context)) return std::nullopt;
  const AheadRoute entry = _ahead.takeLast();
  notifySoon();
  return entry.navigator->push(new PageRoute(entry.builder, entry.settings));
}

void NavHistory::didPop(Route* route, Route*) {
  if (!route->isPageRoute()) return;
  auto* page = static_cast<PageRoute*>(route);
  QPointer<Navigator> owner = page->navigator();
  // A non-standard page, or a page without a navigator, empties the whole forward list.
  if (!page->isStandardPage() || owner.isNull()) {
    clear();
    return;
  }
  const quint64 id = _nextId++;
  _ahead.append({id, owner, page->builder(), page->settings()});
  notifySoon();
  // A screen that answered its caller cannot be brought back.
  page->result().then(this, [this, id](const QVariant& result) {
    // A valid result removes the entry by its id, even if later entries were added since.
    if (result.isValid()) forget(id);
  });
}

void NavHistory::forget(quint64 id) {
  const auto removed = _ahead.removeIf([id](const AheadRoute& entry) { return entry.id == id; });
  if (removed > 0) notifySoon();
}

void NavHistory::clear() {
  if (_ahead.isEmpty()) return;
  _ahead.clear();
  notifySoon();
}

void NavHistory::notifySoon() {
  // Several changes in one operation give a single notification once control returns to the event
  // loop.
  if (_notifyPending) return;
  _notifyPending = true;
  QTimer::singleShot(0, this, [this] {
    _notifyPending = false;
    notifyListeners();
  });
}
