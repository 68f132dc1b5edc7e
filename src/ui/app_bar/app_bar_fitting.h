#pragma once

#include <QList>

// Which of a bar's actions show and which go into its "More" menu.
struct BarItem {
  enum class Kind { barAction, spacer, other };
  Kind kind = Kind::other;
  int spacerWidth = 0;  // only for spacers; a spacer without a width counts 0

  int width() const { return kind == Kind::spacer ? spacerWidth : 48; }
};

struct BarFit {
  QList<int> shown;  // indexes into the items, in order
  QList<int> menu;   // indexes into the items, in order
  int moreAt = -1;   // where the "More" button goes among the shown ones; -1 when no menu
};

// Room is the bar's width less the leading part (96 with navigation buttons, else 16) and 8.
// Everything shows when it fits. Otherwise "More" takes 48 and every other kind of action
// always shows; bar actions follow in order while 48 of room is left, and once one has gone
// to the menu all later ones follow it.
BarFit fitBarActions(const QList<BarItem>& items, double barWidth, bool withNavigation);
