/*
 * Builds the bar's icon actions and spacers. A click runs trigger(), which calls the stored
 * callback only when one is set. A spacer fixes its own width to the width it reports.
 */
#include "ui/app_bar/bar_action.h"

#include "ui/app_bar/icon_button.h"

BarAction::BarAction(QString icon, QString label, std::function<void()> action, QWidget* parent)
    : QToolButton(parent), _icon(std::move(icon)), _label(std::move(label)), _action(std::move(action)) {
  IconButton::setUp(this, _icon, _label);
  connect(this, &QToolButton::clicked, this, [this] { trigger(); });
}

void BarAction::trigger() const {
  if (_action) _action();
}

BarSpacer::BarSpacer(int width, QWidget* parent) : QWidget(parent), _width(width) { setFixedWidth(width); }
