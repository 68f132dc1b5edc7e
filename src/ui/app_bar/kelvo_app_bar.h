#pragma once

#include "ui/app_bar/app_bar_fitting.h"

#include <QList>
#include <QWidget>

class BarAction;
class NavButtons;
class QHBoxLayout;
class KelvoElidedLabel;
class QToolButton;

// The top bar of every screen: optional Back and Forward, the title, the screen's actions
// and always "Show hints". Bar actions that do not fit go into a "More" menu.
class KelvoAppBar : public QWidget {
  Q_OBJECT
public:
  static constexpr int kHeight = 56;

  KelvoAppBar(QString title, QList<QWidget*> actions, bool withNavigation, QWidget* parent = nullptr);

  QString title() const { return _title; }
  void setTitle(const QString& title);
  // The actions in the bar and in the menu, the hints action included; "More" excluded.
  QList<QWidget*> shownActions() const;
  QList<BarAction*> menuActions() const;
  QToolButton* moreButton() const { return _more; }
  NavButtons* navButtons() const { return _nav; }
  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void refit();
  void openMenu();
  static BarItem itemOf(QWidget* action);

  QString _title;
  QList<QWidget*> _actions;  // the screen's own, with the hints action in its place
  NavButtons* _nav = nullptr;
  KelvoElidedLabel* _titleLabel;
  QToolButton* _more;
  QHBoxLayout* _actionRow;
  BarFit _fit;
};
