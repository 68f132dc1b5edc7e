/*
 * Keeps at most one notification banner on show for the whole program, in one function-local
 * state: its entry, its text and whether it has an action. insert() removes the banner on show
 * before putting a new one on top. Each banner's dismiss goes through dismiss(), which resets the
 * state only for the current banner.
 */
#include "ui/notification/notification_bar.h"

#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/notification/notification_banner.h"
#include "ui/theme/app_theme.h"

#include <algorithm>
#include <memory>

namespace {
struct Current {
  QPointer<OverlayEntry> entry;
  std::optional<QString> text;
  bool withAction = false;
};

Current& current() {
  static Current state;
  return state;
}

bool mounted(const QPointer<OverlayEntry>& entry) { return entry && entry->isMounted(); }

// Takes the banner away, telling its action that it went.
void remove(const QPointer<OverlayEntry>& entry) {
  if (!mounted(entry)) return;
  // The banner is read before remove(), which detaches the entry and only schedules its deletion,
  // so wentAway reaches a live banner.
  auto* banner = qobject_cast<NotificationBanner*>(entry->widget());
  entry->remove();
  if (banner) banner->wentAway();
}

// Full width along the top, under the safe area's top inset; as tall as the message needs.
QRect alongTheTop(const QRect& area, QWidget* banner) {
  const Navigator* navigator = Navigator::of(banner);
  const int top = area.top() + (navigator ? navigator->safeArea().top() : 0);
  // An area at y 0 and 400 wide, with a top inset of 24, gives (0, 24, 400, the banner's height at
  // width 400).
  return QRect(area.left(), top, area.width(), banner->heightForWidth(area.width()));
}
}  // namespace

int NotificationBar::timeFor(const QString& text) {
  // 5 units give 500, raised to 1000 ms; 25 units give 2500 ms; 60 units give 6000, cut to 4000
  // ms.
  return std::clamp(static_cast<int>(text.size()) * 100, 1000, 4000);
}

OverlayEntry* NotificationBar::currentEntry() { return current().entry; }

std::optional<QString> NotificationBar::currentText() { return current().text; }

void NotificationBar::show(const QWidget* context, const QString& text) {
  Current& state = current();
  // Showing the same plain message again does not restart its countdown.
  if (state.text == text && mounted(state.entry) && !state.withAction) return;
  insert(context, text, std::nullopt);
}

void NotificationBar::show(const QWidget* context, const QString& text, NotificationAction action) {
  insert(context, text, std::move(action));
}

void NotificationBar::insert(const QWidget* context, const QString& text, std::optional<NotificationAction> action) {
  Overlay* overlay = Overlay::of(context);
  if (!overlay) {
    // With no overlay the action hears gone at once, so it is never left waiting.
    if (action && action->gone) action->gone();
    return;
  }
  Current& state = current();
  const ColorScheme& scheme = AppTheme::instance().scheme();
  if (state.entry) remove(state.entry);
  // remove() only schedules the deletion, so the pointer is cleared here.
  state.entry.clear();

  // The dismiss action is bound to this very entry, which exists only once the banner does.
  auto self = std::make_shared<QPointer<OverlayEntry>>();
  auto* banner = new NotificationBanner(text, scheme.inverseSurface, scheme.onInverseSurface,
                                        [self] { dismiss(*self); }, std::move(action));
  auto* entry = new OverlayEntry(banner, alongTheTop);
  *self = entry;
  state.entry = entry;
  state.text = text;
  state.withAction = banner->actionButton() != nullptr;
  overlay->insert(entry);
}

void NotificationBar::dismiss(const QPointer<OverlayEntry>& entry) {
  if (!mounted(entry)) return;
  remove(entry);
  Current& state = current();
  if (state.entry == entry) {
    state.entry.clear();
    state.text.reset();
    state.withAction = false;
  }
}
