/*
 * Gives a tool button the shared icon-button look: the tooltip doubles as its accessible name, and
 * it gets a flat raise, a square fixed size, 24-pixel icons and a pointing cursor. make() creates
 * a parented button and applies the same setup.
 */
#include "ui/app_bar/icon_button.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/theme/themed.h"

#include <QToolButton>

void IconButton::setUp(QToolButton* button, const QString& icon, const QString& tooltip, ColorRole colour,
                       int size) {
  button->setToolTip(tooltip);
  button->setAccessibleName(tooltip);
  button->setAutoRaise(true);
  button->setFixedSize(size, size);
  button->setIconSize(QSize(24, 24));
  button->setCursor(Qt::PointingHandCursor);
  // The lambda captures copies of icon and colour and reads the role through the member pointer
  // from the scheme current when it runs, so the caller's strings may go.
  Themed::follow(button, [button, icon, colour] { button->setIcon(Icons::icon(icon, AppTheme::instance().scheme().*colour)); });
}

QToolButton* IconButton::make(const QString& icon, const QString& tooltip, QWidget* parent, ColorRole colour) {
  auto* button = new QToolButton(parent);
  setUp(button, icon, tooltip, colour);
  return button;
}
