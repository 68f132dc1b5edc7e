#include "ui/menu/kelvo_menu.h"

#include "ui/menu/kelvo_menu_panel.h"
#include "ui/navigator/navigator.h"

#include <QPointer>
#include <QPromise>

#include <algorithm>

QRect placeMenu(const QRect& area, const QRect& anchor, const QSize& menu) {
  const QSize size = menu.boundedTo(area.size());
  int x = anchor.right() + 1 - size.width();
  int y = anchor.bottom() + 1;
  if (y + size.height() > area.bottom() + 1) y = anchor.top() - size.height();
  x = std::clamp(x, area.left(), area.right() + 1 - size.width());
  y = std::clamp(y, area.top(), area.bottom() + 1 - size.height());
  return QRect(QPoint(x, y), size);
}

QFuture<QVariant> showKelvoMenu(QWidget* anchor, QList<KelvoMenuEntry> entries) {
  Navigator* navigator = Navigator::of(anchor);
  if (!navigator) {
    QPromise<QVariant> nothing;
    nothing.start();
    nothing.addResult(QVariant());
    nothing.finish();
    return nothing.future();
  }
  auto* route = new PopupRoute(
      [entries] { return new KelvoMenuPanel(entries); },
      {PopupRoute::Kind::menu, PopupRoute::Barrier::clear, true,
       [anchor = QPointer<QWidget>(anchor), navigator](const QRect& area, QWidget* content) {
         QRect at = area;
         if (anchor) at = QRect(anchor->mapTo(navigator, QPoint(0, 0)), anchor->size());
         return placeMenu(area, at, content->sizeHint());
       }});
  return navigator->push(route);
}
