#pragma once

#include <QString>
#include <Qt>

// Which scrolling views get a scroll bar, and in which directions.
class ScrollRules {
public:
  // The dynamic property a popup host carries; its value names the kind of popup.
  static inline const char* const kPopupKindProperty = "kelvoPopupKind";

  // An empty kind means the view lies in no popup. Only dialogs and bottom sheets among
  // the popups show bars; menus, drop-down lists and the hints overlay scroll without one.
  static bool showsScrollbar(const QString& popupKind);

  // The directions a view scrolls in, read from the policies its owner chose: vertical
  // unless turned off; horizontal when asked for outright or when it is the only direction.
  static Qt::Orientations directions(Qt::ScrollBarPolicy vertical, Qt::ScrollBarPolicy horizontal);
};
