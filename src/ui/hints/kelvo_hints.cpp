/*
 * Finds the hints of a screen and opens the overlay for them. A hint is any control under the
 * screen's root that has a non-empty tooltip, is visible and not fully transparent, has at least 2
 * × 2 px inside the window, and is actually reached by the pointer. collect walks the tree depth
 * first; find removes duplicates and sorts the result. show turns the hints into overlay
 * coordinates and pushes a HintsRoute, falling back to a notification when there are none.
 */
#include "ui/hints/kelvo_hints.h"

#include "base/detached.h"
#include "ui/app_bar/show_hints.h"
#include "ui/hints/hints_view.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/notification/notification_bar.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace {
// The content of the route (screen) that holds the widget, else its window.
const QWidget* searchRoot(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    // The nearest ancestor marked with the "kelvoRoute" property is the screen, so hints stay
    // within it.
    if (w->property("kelvoRoute").isValid()) return w;
  }
  return context->window();
}

bool invisible(const QWidget* control) {
  if (!control->isVisible()) return true;
  for (const QWidget* w = control; w; w = w->parentWidget()) {
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect())) {
      // A widget or any ancestor faded to exactly 0 by an enabled opacity effect counts as hidden.
      if (effect->isEnabled() && effect->opacity() == 0) return true;
    }
    if (w->isWindow() && w->windowOpacity() == 0) return true;
  }
  return false;
}

// The first widget a pointer at point (window coordinates) would reach is the control, holds
// it or lies in it.
bool reaches(const QWidget* window, const QWidget* control, QPointF point) {
  const QWidget* hit = window->childAt(point.toPoint());
  if (!hit) hit = window;
  // A hit on an ancestor or a descendant also counts, because the child a press lands on may be a
  // label inside a button.
  return hit == control || hit->isAncestorOf(control) || control->isAncestorOf(hit);
}

std::optional<Hint> hintOf(const QWidget* control, const QRectF& screenArea) {
  const QString text = control->toolTip().trimmed();
  if (text.isEmpty()) return std::nullopt;
  if (control->width() <= 0 || control->height() <= 0) return std::nullopt;
  const QWidget* window = control->window();
  const QRectF bounds(control->mapTo(window, QPoint(0, 0)), control->size());
  // screenArea is the window in window coordinates, so the part of a control scrolled or pushed
  // outside is cut off.
  const QRectF clipped = bounds.intersected(screenArea);
  if (clipped.width() < 2 || clipped.height() < 2) return std::nullopt;
  if (invisible(control)) return std::nullopt;
  // onTop samples points of the clipped box; a control covered by another widget gives no hint.
  if (!hints_layout::onTop(clipped, [&](QPointF p) { return reaches(window, control, p); })) return std::nullopt;
  return Hint{text, clipped};
}

void collect(const QWidget* widget, const QRectF& screenArea, QList<Hint>& hints) {
  if (auto hint = hintOf(widget, screenArea)) hints_layout::addUnlessDuplicate(hints, std::move(*hint));
  for (QObject* child : widget->children()) {
    // Child windows are skipped: their widgets do not lie in this window's coordinates.
    if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow()) {
      collect(childWidget, screenArea, hints);
    }
  }
}
}  // namespace

QList<Hint> KelvoHints::find(const QWidget* context) {
  QList<Hint> hints;
  if (!context) return hints;
  const QRectF screenArea(QPointF(0, 0), context->window()->size());
  collect(searchRoot(context), screenArea, hints);
  hints_layout::sortInReadingOrder(hints);
  return hints;
}

QCoro::Task<> KelvoHints::show(QWidget* context) {
  if (!context || !context->isVisible()) co_return;
  QList<Hint> hints = find(context);
  if (hints.isEmpty()) {
    NotificationBar::show(context, kNoHintsText);
    co_return;
  }
  Navigator* navigator = Navigator::rootOf(context);
  if (!navigator) co_return;
  // Hints are found in window coordinates but drawn in the overlay, so each one moves by the
  // overlay's offset in the window.
  const QPointF offset = navigator->overlay()->mapTo(context->window(), QPoint(0, 0));
  for (Hint& hint : hints) hint.control.translate(-offset);
  // Motion being off makes the route come and go without fades.
  co_await navigator->push(new HintsRoute(std::move(hints), !Motion::enabled()));
}

void KelvoHints::install() {
  // The task runs detached, so the handler returns at once while the overlay stays open.
  ShowHints::setHandler([](QWidget* screen) { startDetached(show(screen), QStringLiteral("hints")); });
}
