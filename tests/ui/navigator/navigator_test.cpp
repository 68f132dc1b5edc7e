/*
 * Checks the Navigator's stack of routes from several sides: observers must be told of each change
 * in order, and each route's future must finish exactly once, however the route leaves. Further
 * tests check which route hosts are visible, how overlay entries stack against routes pushed
 * later, how a barrier tap and a willPop guard close popups and pages, and how focus returns when
 * a popup closes. Lookups from a widget to its route, nearest navigator and outermost navigator
 * are checked as well. The helpers page and dialog build named routes whose screens are labels,
 * and hostOf finds the widget holding a route.
 */
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "support/await_task.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {
// Writes down every notification so the order can be checked.
class Recorder : public NavigatorObserver {
public:
  QStringList seen;
  void didPush(Route* route, Route* previous) override { seen << "push " + name(route) + " on " + name(previous); }
  void didPop(Route* route, Route* previous) override { seen << "pop " + name(route) + " to " + name(previous); }
  void didRemove(Route* route, Route*) override { seen << "remove " + name(route); }
  void didReplace(Route* newRoute, Route* oldRoute) override {
    seen << "replace " + name(oldRoute) + " by " + name(newRoute);
  }
  // A null route, as with the first push, prints as "-".
  static QString name(Route* route) { return route ? route->settings().name : QStringLiteral("-"); }
};

PageRoute* page(const QString& name) {
  return new PageRoute([name] { return new QLabel(name); }, {name, {}});
}

PopupRoute* dialog(const QString& name, bool dismissible = true) {
  PopupRoute::Options options;
  options.dismissible = dismissible;
  return new PopupRoute([name] { return new QLabel(name); }, options, {name, {}});
}

QWidget* hostOf(Route* route) {
  QWidget* found = nullptr;
  for (QWidget* w : route->navigator()->findChildren<QWidget*>()) {
    // Every widget belonging to the route is a candidate, and a candidate replaces the current
    // pick only if it contains it, so for widgets nested in one chain the loop ends on the
    // outermost one, the host, in any order.
    if (Route::of(w) == route && (!found || w->isAncestorOf(found))) found = w;
  }
  return found;
}
}  // namespace

class NavigatorTest : public QObject {
  Q_OBJECT
private slots:
  void observersSeeEveryChangeInOrder() {
    Navigator navigator;
    Recorder recorder;
    navigator.addObserver(&recorder);
    navigator.push(page("home"));
    Route* settings = page("settings");
    navigator.push(settings);
    navigator.push(page("edit"));
    navigator.pop();
    Route* record = page("sound-record");
    // settings is on top again after edit's pop; the replace is reported with the old route named
    // first.
    navigator.replace(settings, record);
    navigator.removeRoute(record);
    QCOMPARE(recorder.seen, QStringList({"push home on -", "push settings on home", "push edit on settings",
                                         "pop edit to settings", "replace settings by sound-record",
                                         "remove sound-record"}));
    // Only home is left once sound-record is removed.
    QCOMPARE(navigator.routes().size(), 1);
  }

  void eachRouteCompletesItsResultOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QVariant>("expected");
    QTest::addRow("popped with a value") << "pop" << QVariant(7);
    QTest::addRow("closed while below another") << "close below" << QVariant(5);
    QTest::addRow("removed") << "remove" << QVariant();
    QTest::addRow("replaced") << "replace" << QVariant();
    QTest::addRow("navigator gone") << "destroy" << QVariant();
  }
  void eachRouteCompletesItsResultOnce() {
    QFETCH(QString, how);
    QFETCH(QVariant, expected);
    auto navigator = std::make_unique<Navigator>();
    navigator->push(page("home"));
    Route* route = page("screen");
    // push hands back a future that finishes with the route's result.
    QFuture<QVariant> result = navigator->push(route);
    if (how == "pop") {
      navigator->pop(7);
      navigator->pop(8);  // closes home, not the screen again
    } else if (how == "close below") {
      navigator->push(dialog("dialog"));
      // Closing a route that is not on top still completes it with 5, and the second close leaves
      // the result at 5.
      route->close(5);
      route->close(6);
    } else if (how == "remove") {
      navigator->removeRoute(route);
    } else if (how == "replace") {
      navigator->replace(route, page("other"));
    } else {
      // Destroying the navigator finishes the futures of routes still on it, with no value.
      navigator.reset();
    }
    // Checked without waiting: each way of leaving completes the future within the same call.
    QVERIFY(result.isFinished());
    QCOMPARE(result.result(), expected);
  }

  void onlyTheTopPageAndThePopupsAboveItShow() {
    Navigator navigator;
    navigator.resize(400, 300);
    navigator.show();
    Route* home = page("home");
    navigator.push(home);
    Route* settings = page("settings");
    navigator.push(settings);
    Route* question = dialog("question");
    navigator.push(question);
    // A page under another page is hidden, while a popup leaves the page under it showing.
    QVERIFY(!hostOf(home)->isVisible());
    QVERIFY(hostOf(settings)->isVisible());
    QVERIFY(hostOf(question)->isVisible());
    navigator.pop();
    navigator.pop();
    // Once both settings and the question are popped, home shows again.
    QVERIFY(hostOf(home)->isVisible());
  }

  void bannersLieAboveTheRoutesOfTheirTimeAndBelowLaterOnes() {
    Navigator navigator;
    navigator.resize(400, 300);
    navigator.show();
    navigator.push(page("home"));
    // The layout callback gets the navigator's area and returns a 40-high strip across its top.
    auto* banner = new OverlayEntry(new QLabel("banner"), [](const QRect& area, QWidget*) {
      return QRect(area.left(), area.top(), area.width(), 40);
    });
    navigator.overlay()->insert(banner);
    QCOMPARE(navigator.overlay()->entries().last(), banner);
    // In a 400 by 300 navigator that strip is (0, 0, 400, 40).
    QCOMPARE(banner->widget()->geometry(), QRect(0, 0, 400, 40));
    navigator.push(dialog("later"));
    // A popup pushed later puts its own entry above the banner.
    QVERIFY(navigator.overlay()->entries().last() != banner);
    QCOMPARE(Overlay::of(banner->widget()), navigator.overlay());
    banner->remove();
    QVERIFY(!banner->isMounted());
    QVERIFY(!navigator.overlay()->entries().contains(banner));
  }

  void aTapOnTheBarrierClosesOnlyDismissiblePopups_data() {
    QTest::addColumn<bool>("dismissible");
    QTest::addRow("dismissible") << true;
    QTest::addRow("not dismissible") << false;
  }
  void aTapOnTheBarrierClosesOnlyDismissiblePopups() {
    QFETCH(bool, dismissible);
    Navigator navigator;
    navigator.resize(600, 400);
    navigator.show();
    navigator.push(page("home"));
    Route* popup = dialog("question", dismissible);
    QFuture<QVariant> result = navigator.push(popup);
    // A click near the host's corner lands on the barrier, not on the dialog's label.
    QTest::mouseClick(hostOf(popup), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(result.isFinished(), dismissible);
    // A barrier tap closes the popup with no result.
    if (dismissible) QVERIFY(!result.result().isValid());
  }

  void aScreenMayRefuseToBeClosed() {
    Navigator navigator;
    navigator.push(page("home"));
    Route* edit = page("edit");
    bool allow = false;
    // The coroutine reads allow each time it runs, so the same route first refuses and later
    // agrees.
    edit->setWillPop([&allow]() -> QCoro::Task<bool> { co_return allow; });
    navigator.push(edit);
    QVERIFY(!awaitTask(navigator.maybePop()));
    QCOMPARE(navigator.currentRoute(), edit);
    allow = true;
    QVERIFY(awaitTask(navigator.maybePop()));
    QCOMPARE(navigator.routes().size(), 1);
    QVERIFY(!awaitTask(navigator.maybePop()));  // the home screen stays
  }

  void dialogsGoToTheOutermostNavigator() {
    Navigator root;
    auto* inner = new Navigator();
    // The inner navigator is itself the screen of a page on root.
    root.push(new PageRoute([inner] { return inner; }));
    auto* label = new QLabel("deep inside");
    inner->push(new PageRoute([label] { return label; }));
    QCOMPARE(Navigator::of(label), inner);
    // of finds the nearest navigator and rootOf the outermost one, which for inner is root, not
    // inner itself.
    QCOMPARE(Navigator::rootOf(label), &root);
    QCOMPARE(Navigator::rootOf(inner), &root);
    QLabel outside;
    // A widget in no navigator has no root.
    QCOMPARE(Navigator::rootOf(&outside), nullptr);
  }

  void theKeyboardGoesBackWhereItWasWhenThePopupAboveCloses() {
    QWidget window;
    auto* navigator = new Navigator(&window);
    navigator->resize(400, 300);
    QLineEdit* second = nullptr;
    navigator->push(new PageRoute([&second] {
      auto* page = new QWidget();
      new QLineEdit(page);
      second = new QLineEdit(page);
      second->move(0, 40);
      return page;
    }));
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus only moves inside an active window, so the test waits for activation first.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    second->setFocus();
    navigator->push(dialog("question"));
    // The dialog takes the focus while it shows.
    QVERIFY(!second->hasFocus());
    navigator->pop();
    // Closing the dialog returns focus to the second field, not to the first field of the page.
    QVERIFY(second->hasFocus());
  }

  void aWidgetFindsItsRouteAndNavigator() {
    Navigator navigator;
    auto* label = new QLabel("inside");
    auto* route = new PageRoute([label] { return label; }, {"home", {}});
    navigator.push(route);
    QCOMPARE(Route::of(label), route);
    QCOMPARE(Navigator::of(label), &navigator);
    QLabel outside;
    QCOMPARE(Navigator::of(&outside), nullptr);
    // Overlay::of also gives null outside any navigator.
    QCOMPARE(Overlay::of(&outside), nullptr);
  }
};

QTEST_MAIN(NavigatorTest)
#include "navigator_test.moc"
