/*
 * Checks KelvoAppBar and NavButtons as real widgets. It covers how the built-in Show hints action
 * moves into the More menu as the bar narrows, and where it stands among the caller's actions. It
 * also checks that choosing it from the menu runs the ShowHints handler without navigating, and
 * that back and forward buttons follow NavHistory as a Navigator pushes and pops pages.
 */
#include "ui/app_bar/bar_action.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/app_bar/nav_buttons.h"
#include "ui/app_bar/show_hints.h"
#include "ui/kit/kelvo_icon_menu_item.h"
#include "ui/menu/kelvo_menu_panel.h"
#include "ui/navigator/nav_history.h"
#include "ui/navigator/navigator.h"

#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {
QList<QWidget*> iconActions(int count) {
  QList<QWidget*> actions;
  for (int i = 0; i < count; ++i) actions << new QToolButton();
  return actions;
}
}  // namespace

class KelvoAppBarTest : public QObject {
  Q_OBJECT
private slots:
  void hintsMovesIntoMoreWhenTheBarNarrows() {
    KelvoAppBar bar("Recordings", iconActions(3), true);
    bar.resize(400, KelvoAppBar::kHeight);
    bar.show();
    // At 400 all four fit: the three icons plus Show hints, matching the 400-wide fitting row.
    QCOMPARE(bar.shownActions().size(), 4);
    QVERIFY(bar.menuActions().isEmpty());
    QVERIFY(bar.moreButton()->isHidden());

    // 280 matches the fitting row where hints goes to More, and resizing alone is enough to refit
    // the bar.
    bar.resize(280, KelvoAppBar::kHeight);
    QCOMPARE(bar.shownActions().size(), 3);
    QCOMPARE(bar.menuActions().size(), 1);
    QCOMPARE(bar.menuActions().first()->label(), QStringLiteral("Show hints"));
    QVERIFY(!bar.moreButton()->isHidden());
    QCOMPARE(bar.moreButton()->toolTip(), QStringLiteral("More"));
  }

  void hintsStandsAfterTheLastBarAction() {
    auto* mine = new BarAction("edit", "Edit", [] {});
    auto* trailing = new QToolButton();
    KelvoAppBar bar("Screen", {mine, trailing}, false);
    bar.resize(600, KelvoAppBar::kHeight);
    const QList<QWidget*> shown = bar.shownActions();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0), mine);
    QCOMPARE(static_cast<BarAction*>(shown.at(1))->label(), QStringLiteral("Show hints"));
    QCOMPARE(shown.at(2), trailing);
  }

  void choosingAMenuRowRunsItsAction() {
    Navigator navigator;
    navigator.resize(280, 400);
    navigator.show();
    int hints = 0;
    // The handler is global, so it is reset at the end to keep clicks from other tests from
    // counting here.
    ShowHints::setHandler([&hints](QWidget*) { ++hints; });
    KelvoAppBar* bar = nullptr;
    navigator.push(new PageRoute([&bar] {
      bar = new KelvoAppBar("Narrow", iconActions(3), true);
      return bar;
    }));
    // Waits until the page is built and laid out at 280, when More appears.
    QTRY_VERIFY(!bar->moreButton()->isHidden());
    bar->moreButton()->click();
    auto* panel = navigator.findChild<KelvoMenuPanel*>();
    QVERIFY(panel);
    auto* row = panel->findChild<KelvoIconMenuItem*>();
    QVERIFY(row);
    QCOMPARE(row->label(), QStringLiteral("Show hints"));
    QTest::mouseClick(row, Qt::LeftButton);
    QTRY_COMPARE(hints, 1);
    // Running the menu row pushes no new page.
    QCOMPARE(navigator.routes().size(), 1);
    ShowHints::setHandler(nullptr);
  }

  void navButtonsFollowTheHistory() {
    Navigator navigator;
    NavHistory history;
    // history observes the navigator, so the NavButtons on both pages read the same back and
    // forward state.
    navigator.addObserver(&history);
    navigator.resize(600, 400);
    navigator.show();
    NavButtons* homeButtons = nullptr;
    navigator.push(new PageRoute([&] { return homeButtons = new NavButtons(history); }));
    // The first page has nothing behind it, so Back is disabled.
    QVERIFY(!homeButtons->backButton()->isEnabled());
    QCOMPARE(homeButtons->backButton()->toolTip(), QStringLiteral("Back"));
    NavButtons* settingsButtons = nullptr;
    navigator.push(new PageRoute([&] { return settingsButtons = new NavButtons(history); }, {"settings", {}}));
    QVERIFY(settingsButtons->backButton()->isEnabled());
    settingsButtons->backButton()->click();
    QTRY_COMPARE(navigator.routes().size(), 1);
    // Going back pops the settings page, and forward becomes available on the home page's buttons.
    QTRY_VERIFY(homeButtons->forwardButton()->isEnabled());
    homeButtons->forwardButton()->click();
    // Forward brings the settings route back as the current one, and after that nothing lies
    // ahead.
    QCOMPARE(navigator.currentRoute()->settings().name, QStringLiteral("settings"));
    QTRY_VERIFY(!homeButtons->forwardButton()->isEnabled());
  }
};

// The shared main calls this after the fitting test.
int runKelvoAppBarTest(int argc, char** argv) {
  KelvoAppBarTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "kelvo_app_bar_test.moc"
