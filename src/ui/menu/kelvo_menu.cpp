/*
 * Places popup menus and pushes them as popup routes on the nearest navigator, which returns the
 * route's future for the chosen value. The placement functions are plain geometry. The route calls
 * them with its area and the panel's size hint.
 */
#include "ui/menu/kelvo_menu.h"

#include "ui/menu/kelvo_menu_panel.h"
#include "ui/navigator/navigator.h"

#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <functional>
#include <utility>

QRect placeMenu(const QRect& area, const QRect& anchor, const QSize& menu) {
  // A menu larger than the area is cut to the area's size, so the clamps below always have a valid
  // range.
  const QSize size = menu.boundedTo(area.size());
  int x = anchor.right() + 1 - size.width();
  int y = anchor.bottom() + 1;
  // When the menu does not fit below, it flips above. For example, with area bottom 599, anchor
  // bottom 579 and a 100 px menu, y goes from 580 to anchor.top() - 100.
  if (y + size.height() > area.bottom() + 1) y = anchor.top() - size.height();
  x = std::clamp(x, area.left(), area.right() + 1 - size.width());
  y = std::clamp(y, area.top(), area.bottom() + 1 - size.height());
  return QRect(QPoint(x, y), size);
}

QRect placeMenuAt(const QRect& area, const QPoint& point, const QSize& menu, int inset) {
  const QSize size = menu.boundedTo(area.size());
  int x = point.x() - inset;
  int y = point.y() - inset;
  // With no room to the right, the card's right edge goes at the point, allowing for the inset.
  if (x + size.width() > area.right() + 1) x = point.x() + inset - size.width();
  if (y + size.height() > area.bottom() + 1) y = point.y() + inset - size.height();
  x = std::clamp(x, area.left(), area.right() + 1 - size.width());
  y = std::clamp(y, area.top(), area.bottom() + 1 - size.height());
  return QRect(QPoint(x, y), size);
}

namespace {
using Place = std::function<QRect(const QRect& area, const QSize& menu)>;

QFuture<QVariant> pushMenu(Navigator* navigator, QList<KelvoMenuEntry> entries, Place place) {
  if (!navigator) {
    // With no navigator, the function returns an already finished future holding an invalid
    // QVariant, the same as a dismissed menu.
    QPromise<QVariant> nothing;
    nothing.start();
    nothing.addResult(QVariant());
    nothing.finish();
    return nothing.future();
  }
  auto* route = new PopupRoute(
      [entries] { return new KelvoMenuPanel(entries); },
      {PopupRoute::Kind::menu, PopupRoute::Barrier::clear, true,
       [place](const QRect& area, QWidget* content) { return place(area, content->sizeHint()); }});
  return navigator->push(route);
}
}  // namespace

QFuture<QVariant> showKelvoMenu(QWidget* anchor, QList<KelvoMenuEntry> entries) {
  Navigator* navigator = Navigator::of(anchor);
  return pushMenu(navigator, std::move(entries),
                  [anchor = QPointer<QWidget>(anchor), navigator](const QRect& area, const QSize& menu) {
                    QRect at = area;
                    // The anchor is mapped again each time the menu is placed. If it is gone, the
                    // whole area serves as the anchor.
                    if (anchor) at = QRect(anchor->mapTo(navigator, QPoint(0, 0)), anchor->size());
                    return placeMenu(area, at, menu);
                  });
}

QFuture<QVariant> showKelvoMenuAt(QWidget* context, QPoint at, QList<KelvoMenuEntry> entries) {
  Navigator* navigator = Navigator::of(context);
  // Taken now: the context may move (or go) while the menu is open; the menu stays put.
  const QPoint point = navigator ? context->mapTo(navigator, at) : at;
  return pushMenu(navigator, std::move(entries),
                  [point](const QRect& area, const QSize& menu) {
                    return placeMenuAt(area, point, menu, KelvoMenuPanel::shadowRoom());
                  });
}
