#pragma once

#include <QColor>
#include <QFuture>
#include <QList>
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

// Where a menu of the given size goes: right-aligned under the anchor, kept inside the area.
QRect placeMenu(const QRect& area, const QRect& anchor, const QSize& menu);
