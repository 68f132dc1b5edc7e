/*
 * Stateless rules deciding whether a view in a given popup kind shows a scroll bar, and which
 * directions it scrolls in given its owner's policies.
 */
#include "ui/theme/style/scroll_rules.h"

bool ScrollRules::showsScrollbar(const QString& popupKind) {
  return popupKind.isEmpty() || popupKind == QLatin1String("dialog") || popupKind == QLatin1String("sheet");
}

Qt::Orientations ScrollRules::directions(Qt::ScrollBarPolicy vertical, Qt::ScrollBarPolicy horizontal) {
  Qt::Orientations result;
  if (vertical != Qt::ScrollBarAlwaysOff) result |= Qt::Vertical;
  // Vertical off with horizontal as-needed gives horizontal only; both as-needed gives vertical
  // only.
  if (horizontal == Qt::ScrollBarAlwaysOn || (vertical == Qt::ScrollBarAlwaysOff && horizontal != Qt::ScrollBarAlwaysOff))
    result |= Qt::Horizontal;
  return result;
}
