/*
 * Builds a screen's top bar and keeps its actions fitted to its width. The constructor inserts the
 * "Show hints" action into the screen's list and lays out the leading part, the title and an inner
 * action row. refit() asks fitBarActions which items show and which go to the menu, and rebuilds
 * the row only when that answer changes; it runs at construction and on every resize. openMenu()
 * lists the current menu actions in a KelvoMenu and triggers the one chosen once the menu answers.
 */
#include "ui/app_bar/kelvo_app_bar.h"

#include "ui/app_bar/bar_action.h"
#include "ui/app_bar/icon_button.h"
#include "ui/app_bar/nav_buttons.h"
#include "ui/app_bar/show_hints.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/menu/kelvo_menu.h"
#include "ui/navigator/route.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/themed.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

KelvoAppBar::KelvoAppBar(QString title, QList<QWidget*> actions, bool withNavigation, QWidget* parent)
    : QWidget(parent),
      _title(std::move(title)),
      _titleLabel(new KelvoElidedLabel(_title, this)),
      _more(IconButton::make(QStringLiteral("more_vert"), QStringLiteral("More"), this)),
      _actionRow(new QHBoxLayout()) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  // "Show hints" goes right after the screen's last bar action, or at the end.
  auto* hints = new BarAction(QStringLiteral("help_outline"), QStringLiteral("Show hints"), [this] {
    // Hints run for the widget holding the bar, or for the bar itself when it has no parent.
    QWidget* screen = parentWidget() ? parentWidget() : this;
    ShowHints::run(screen);
  });
  // Searches from the end: for [BarAction, spacer, other] the last bar action is at 0, so hints
  // goes in at 1; with no bar action it is appended.
  qsizetype hintsAt = actions.size();
  for (qsizetype i = actions.size() - 1; i >= 0; --i) {
    if (qobject_cast<BarAction*>(actions.at(i))) {
      hintsAt = i + 1;
      break;
    }
  }
  actions.insert(hintsAt, hints);
  _actions = actions;

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (withNavigation) {
    _nav = new NavButtons(this);
    row->addWidget(_nav);
  } else {
    row->addSpacing(16);
  }
  row->addSpacing(4);
  row->addWidget(_titleLabel, 1);
  row->addSpacing(8);
  row->addLayout(_actionRow);
  _actionRow->setSpacing(0);
  // All actions become children of the bar, menu-bound ones included; refit() only decides which
  // are shown.
  for (QWidget* action : _actions) action->setParent(this);
  connect(_more, &QToolButton::clicked, this, &KelvoAppBar::openMenu);

  // The leading part is announced as one header labelled with the title.
  _titleLabel->setAccessibleName(_title);
  Themed::text(_titleLabel, TextRole::titleSmall, &ColorScheme::onSurface, 600);
  Themed::follow(this, [this] { update(); });
  refit();
}

QSize KelvoAppBar::sizeHint() const { return QSize(QWidget::sizeHint().width(), kHeight); }

void KelvoAppBar::setTitle(const QString& title) {
  _title = title;
  _titleLabel->setAccessibleName(title);
  _titleLabel->setText(title);
}

BarItem KelvoAppBar::itemOf(QWidget* action) {
  // Only spacers carry a width; bar actions get theirs from BarItem, and any other widget counts
  // as other and so always stays shown.
  if (qobject_cast<BarAction*>(action)) return {BarItem::Kind::barAction, 0};
  if (auto* spacer = qobject_cast<BarSpacer*>(action)) return {BarItem::Kind::spacer, spacer->spacerWidth()};
  return {BarItem::Kind::other, 0};
}

QList<QWidget*> KelvoAppBar::shownActions() const {
  QList<QWidget*> shown;
  for (int index : _fit.shown) shown << _actions.at(index);
  return shown;
}

QList<BarAction*> KelvoAppBar::menuActions() const {
  QList<BarAction*> menu;
  // The static_cast relies on the fitting sending only bar actions to the menu; every other kind
  // stays shown.
  for (int index : _fit.menu) menu << static_cast<BarAction*>(_actions.at(index));
  return menu;
}

void KelvoAppBar::refit() {
  QList<BarItem> items;
  for (QWidget* action : _actions) items << itemOf(action);
  const BarFit fit = fitBarActions(items, width(), _nav != nullptr);
  // Rebuilds only when the fit changed or the row is still empty, so the first call always fills
  // the row.
  if (fit.shown == _fit.shown && fit.menu == _fit.menu && fit.moreAt == _fit.moreAt && _actionRow->count() > 0) return;
  // Deleting the taken layout items removes only the items, not the widgets they held, which are
  // added again below.
  _fit = fit;
  while (_actionRow->count() > 0) delete _actionRow->takeAt(0);
  for (int i = 0; i < _fit.shown.size(); ++i) {
    // More goes just before the shown item at position moreAt: shown [0, 1, 3] with moreAt 2 gives
    // 0, 1, More, 3.
    if (i == _fit.moreAt) _actionRow->addWidget(_more);
    _actionRow->addWidget(_actions.at(_fit.shown.at(i)));
  }
  // moreAt equal to the shown count puts More after the last item; -1 never matches, so no More is
  // added.
  if (_fit.moreAt == _fit.shown.size()) _actionRow->addWidget(_more);
  for (int index : _fit.shown) _actions.at(index)->show();
  // Menu actions stay children of the bar but hidden.
  for (int index : _fit.menu) _actions.at(index)->hide();
  _more->setVisible(!_fit.menu.isEmpty());
}

void KelvoAppBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refit();
}

void KelvoAppBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::instance().scheme().surface);
}

void KelvoAppBar::openMenu() {
  QList<KelvoMenuEntry> entries;
  const QList<BarAction*> actions = menuActions();
  for (int i = 0; i < actions.size(); ++i) {
    // Each entry's value is its position in the captured list, which the chosen value indexes back
    // into.
    entries << KelvoMenuEntry{actions.at(i)->iconName(), AppTheme::instance().scheme().primary, actions.at(i)->label(), i};
  }
  QFuture<QVariant> chosen = showKelvoMenu(_more, entries);
  // The menu answers later; the guard skips the continuation when the bar is gone or nothing valid
  // was chosen.
  QPointer<KelvoAppBar> self(this);
  chosen.then(this, [self, actions](const QVariant& value) {
    if (!self || !value.isValid()) return;
    const int index = value.toInt();
    // The index is checked against the list captured when the menu opened, so a refit meanwhile
    // cannot change which action runs.
    if (index >= 0 && index < actions.size() && actions.at(index)) actions.at(index)->trigger();
  });
}
