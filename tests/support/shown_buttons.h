#pragma once

#include "ui/dialogs/kelvo_popup_surface.h"
#include "ui/notification/notification_bar.h"
#include "ui/navigator/overlay.h"

#include <QList>
#include <QPushButton>
#include <QString>
#include <QWidget>

// Buttons found as the user finds them: by what they say, among those on show.

// The shown button with that text anywhere in `inside` (a page, a popup, a banner), or none.
inline QPushButton* shownButton(QWidget* inside, const QString& text) {
  for (QPushButton* button : inside ? inside->findChildren<QPushButton*>() : QList<QPushButton*>()) {
    if (button->text() == text && button->isVisible()) return button;
  }
  return nullptr;
}

// The shown button with that text on a dialog or a sheet open in `inside` (a window, a
// navigator, or the popup itself), or none: a button of the page beneath never answers.
inline QPushButton* dialogButton(QWidget* inside, const QString& text) {
  if (auto* popup = qobject_cast<KelvoPopupSurface*>(inside)) return shownButton(popup, text);
  for (KelvoPopupSurface* popup : inside ? inside->findChildren<KelvoPopupSurface*>() : QList<KelvoPopupSurface*>()) {
    if (QPushButton* button = shownButton(popup, text)) return button;
  }
  return nullptr;
}

// The banner on show, or none; an earlier test's banner went with its window.
inline QWidget* shownBanner() {
  return NotificationBar::currentEntry() ? NotificationBar::currentEntry()->widget() : nullptr;
}

// The shown button with that text on the banner, or none.
inline QPushButton* bannerButton(const QString& text) { return shownButton(shownBanner(), text); }
