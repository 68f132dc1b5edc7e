#pragma once

#include <QColor>
#include <QFuture>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

class QWidget;

struct KelvoMenuEntry {
  QString icon;
  QColor colour;
  QString label;
  QVariant value;
  bool destructive = false;
  bool enabled = true;
};

// A popup menu under (or, without room, over) the anchor, one icon row per entry. Completes
// with the chosen entry's value, or with nothing when the menu is dismissed.
QFuture<QVariant> showKelvoMenu(QWidget* anchor, QList<KelvoMenuEntry> entries);
// The same menu as a context menu: its corner at `at` (in context's coordinates), where the
// pointer was clicked.
QFuture<QVariant> showKelvoMenuAt(QWidget* context, QPoint at, QList<KelvoMenuEntry> entries);

// Where a menu of the given size goes: right-aligned under the anchor, kept inside the area.
QRect placeMenu(const QRect& area, const QRect& anchor, const QSize& menu);
// Where a context menu goes: the top left corner of its card at the point, or the card's right
// or bottom edge there when the area has no room on that side; always inside the area. The
// card lies `inset` inside the menu's rectangle (its shadow's room).
QRect placeMenuAt(const QRect& area, const QPoint& point, const QSize& menu, int inset = 0);
