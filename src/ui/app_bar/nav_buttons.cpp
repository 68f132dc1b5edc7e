/*
 * Shows Back and Forward for a navigation history, by default the shared instance, and enables
 * each as the history allows for this widget. Clicks go to the history with this widget as
 * context. refresh() reads the state again on each change signal and each time the widget is
 * shown.
 */
#include "ui/app_bar/nav_buttons.h"

#include "ui/app_bar/icon_button.h"
#include "ui/navigator/nav_history.h"

#include <QHBoxLayout>
#include <QToolButton>

NavButtons::NavButtons(QWidget* parent) : NavButtons(NavHistory::instance(), parent) {}

NavButtons::NavButtons(NavHistory& history, QWidget* parent)
    : QWidget(parent),
      _history(history),
      _back(IconButton::make(QStringLiteral("arrow_back"), QStringLiteral("Back"), this)),
      _forward(IconButton::make(QStringLiteral("arrow_forward"), QStringLiteral("Forward"), this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_back);
  row->addWidget(_forward);
  // A disabled button still explains itself.
  _back->setAttribute(Qt::WA_AlwaysShowToolTips);
  _forward->setAttribute(Qt::WA_AlwaysShowToolTips);
  connect(_back, &QToolButton::clicked, this, [this] { _history.back(this); });
  connect(_forward, &QToolButton::clicked, this, [this] { _history.forward(this); });
  connect(&_history, &ChangeNotifier::changed, this, &NavButtons::refresh);
  refresh();
}

void NavButtons::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The history is asked with this widget as context, so the state is read again on showing and
  // not only on change signals.
  refresh();
}

void NavButtons::refresh() {
  _back->setEnabled(_history.canBack(this));
  _forward->setEnabled(_history.canForward(this));
}
