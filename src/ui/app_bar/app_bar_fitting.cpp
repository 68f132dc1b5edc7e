/*
 * Splits the app bar's items between the bar and an overflow menu for a given width. When
 * everything fits, all items are shown. Otherwise room is kept for the overflow button, non-action
 * items are always shown, and actions fill the rest at a fixed width until the first one that does
 * not fit.
 */
#include "ui/app_bar/app_bar_fitting.h"

BarFit fitBarActions(const QList<BarItem>& items, double barWidth, bool withNavigation) {
  BarFit fit;
  // For example, width 400 with navigation leaves 400 - 96 - 8 = 296.
  double room = barWidth - (withNavigation ? 96 : 16) - 8;
  double needed = 0;
  for (const BarItem& item : items) needed += item.width();
  if (needed <= room) {
    for (int i = 0; i < items.size(); ++i) fit.shown << i;
    return fit;
  }
  // The 48 reserved here is for the overflow button, and each shown bar action is then charged 48
  // rather than its own width.
  room -= 48;
  for (const BarItem& item : items) {
    if (item.kind != BarItem::Kind::barAction) room -= item.width();
  }
  int lastBarAction = -1;
  for (int i = 0; i < items.size(); ++i) {
    const BarItem& item = items.at(i);
    if (item.kind != BarItem::Kind::barAction) {
      fit.shown << i;
      continue;
    }
    lastBarAction = i;
    // Once one action goes to the menu, every later action follows, so the order is kept.
    if (fit.menu.isEmpty() && room >= 48) {
      fit.shown << i;
      room -= 48;
    } else {
      fit.menu << i;
    }
  }
  if (!fit.menu.isEmpty()) {
    // The overflow button goes after the shown items up to the last bar action. For example, shown
    // {0, 1, 3} with lastBarAction 2 gives moreAt 2.
    fit.moreAt = 0;
    for (int index : fit.shown) fit.moreAt += index <= lastBarAction ? 1 : 0;
  }
  return fit;
}
