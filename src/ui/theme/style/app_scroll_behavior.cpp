/*
 * An application-wide event filter watches every object. For each scroll view it either deletes
 * the view's AlwaysScrollbar and turns both bars off, or attaches one in the directions
 * ScrollRules picks from the view's own policies. Those own policies are stored once on the view
 * as dynamic properties before anything changes them, so a view that leaves a menu gets them back.
 * The filter never consumes events.
 */
#include "ui/theme/style/app_scroll_behavior.h"

#include "ui/theme/style/always_scrollbar.h"
#include "ui/theme/style/scroll_rules.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDynamicPropertyChangeEvent>
#include <QMenu>

namespace {
// The policies a view had before this behaviour first touched it, so that a view moved out
// of a menu gets back what its owner chose.
const char* const kOwnVerticalPolicy = "_kelvoOwnVerticalPolicy";
const char* const kOwnHorizontalPolicy = "_kelvoOwnHorizontalPolicy";

void rememberOwnPolicies(QAbstractScrollArea* area) {
  // Only the first call records; later calls would see policies this code had forced.
  if (area->property(kOwnVerticalPolicy).isValid()) return;
  area->setProperty(kOwnVerticalPolicy, int(area->verticalScrollBarPolicy()));
  area->setProperty(kOwnHorizontalPolicy, int(area->horizontalScrollBarPolicy()));
}

void restoreOwnPolicies(QAbstractScrollArea* area) {
  // apply always records first, so both properties exist by the time this runs.
  area->setVerticalScrollBarPolicy(Qt::ScrollBarPolicy(area->property(kOwnVerticalPolicy).toInt()));
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarPolicy(area->property(kOwnHorizontalPolicy).toInt()));
}
}  // namespace

AppScrollBehavior::AppScrollBehavior(QObject* parent) : QObject(parent) {}

AppScrollBehavior& AppScrollBehavior::install(QApplication& app) {
  // One instance for the whole run, parented to the application; a later call returns it
  // unchanged.
  static AppScrollBehavior* behavior = nullptr;
  if (!behavior) {
    behavior = new AppScrollBehavior(&app);
    app.installEventFilter(behavior);
  }
  return *behavior;
}

QString AppScrollBehavior::popupKindOf(const QWidget* widget) {
  // Climbs from the widget outward, so the innermost marked host decides.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant kind = w->property(ScrollRules::kPopupKindProperty);
    if (kind.isValid()) return kind.toString();
    if (w->isWindow()) {
      // A window is a place of its own: what lies behind it does not count.
      if (w->windowType() == Qt::Popup)
        return qobject_cast<const QMenu*>(w) ? QStringLiteral("menu") : QStringLiteral("dropdown");
      return {};
    }
  }
  return {};
}

void AppScrollBehavior::apply(QAbstractScrollArea* area) {
  if (!area) return;
  rememberOwnPolicies(area);
  AlwaysScrollbar* bar = AlwaysScrollbar::of(area);
  if (!ScrollRules::showsScrollbar(popupKindOf(area))) {
    // Deleting the bar runs its detach, which restores its saved policies; both are then forced
    // off.
    delete bar;
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return;
  }
  // A view that already has a bar keeps it as it is.
  if (bar) return;
  // Restoring first means the directions come from the owner's choice, not from an AlwaysOff left
  // by an earlier menu placement.
  restoreOwnPolicies(area);
  const Qt::Orientations directions =
      ScrollRules::directions(area->verticalScrollBarPolicy(), area->horizontalScrollBarPolicy());
  // If neither policy calls for a bar, none is attached.
  if (directions) new AlwaysScrollbar(area, directions);
}

bool AppScrollBehavior::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // Polish arrives before the first show; ParentChange catches views moved into or out of a
    // popup.
    case QEvent::Polish:
    case QEvent::Show:
    case QEvent::ParentChange:
      if (auto* area = qobject_cast<QAbstractScrollArea*>(watched)) apply(area);
      break;
    case QEvent::DynamicPropertyChange:
      // Marking a host changes nothing on its views, so the host and every scroll view below it
      // are decided again.
      if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == ScrollRules::kPopupKindProperty) {
        if (auto* host = qobject_cast<QWidget*>(watched)) {
          if (auto* area = qobject_cast<QAbstractScrollArea*>(host)) apply(area);
          for (QAbstractScrollArea* area : host->findChildren<QAbstractScrollArea*>()) apply(area);
        }
      }
      break;
    default:
      break;
  }
  return false;
}
