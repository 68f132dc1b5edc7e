/*
 * Checks NavHistory, an observer on a Navigator that keeps the pages left by going back so they
 * can be built again going forward. Screens wires the two together and counts each run of a page's
 * builder, so a test can tell a rebuilt screen from the old one. Some checks poll with QTRY
 * because history moves the navigator, and tells its own listeners, only after the call that
 * caused the change has returned.
 */
#include "ui/navigator/nav_history.h"
#include "ui/navigator/navigator.h"

#include <QLabel>
#include <QtTest>

namespace {
// A page route whose screen cannot simply be built again.
class OneOffPage : public PageRoute {
public:
  using PageRoute::PageRoute;
  // Returning false marks a page that the history cannot rebuild; leaving such a page clears the
  // forward list.
  bool isStandardPage() const override { return false; }
};

struct Screens {
  Navigator navigator;
  NavHistory history;
  int builds = 0;
  QLabel* lastBuilt = nullptr;

  Screens() { navigator.addObserver(&history); }

  PageRoute* page(const QString& name) {
    return new PageRoute([this, name] {
      // Each run of the builder makes a new label, so a page brought back by forward is a
      // different widget.
      ++builds;
      lastBuilt = new QLabel(name);
      return lastBuilt;
    }, {name, {}});
  }
  // The latest screen built, which stands for the top only as long as every page comes from
  // page().
  QWidget* top() { return lastBuilt; }
};
}  // namespace

class NavHistoryTest : public QObject {
  Q_OBJECT
private slots:
  void backThenForwardBringsAFreshCopyBack() {
    Screens s;
    s.navigator.push(s.page("home"));
    QWidget* home = s.top();
    // The first page has nothing behind it.
    QVERIFY(!s.history.canBack(home));
    s.navigator.push(s.page("settings"));
    QWidget* settings = s.top();
    QVERIFY(s.history.canBack(settings));
    QVERIFY(!s.history.canForward(settings));

    s.history.back(settings);
    // back only asks for the pop, so the stack shrinks on a later turn.
    QTRY_COMPARE(s.navigator.routes().size(), 1);
    QVERIFY(s.history.canForward(home));

    const int buildsBefore = s.builds;
    QVERIFY(s.history.forward(home).has_value());
    // forward builds settings again from its route with one more run of the builder, instead of
    // reusing the popped widget.
    QCOMPARE(s.builds, buildsBefore + 1);
    QCOMPARE(s.navigator.currentRoute()->settings().name, QStringLiteral("settings"));
    QVERIFY(s.top() != settings);
    QVERIFY(!s.history.canForward(s.top()));
    QVERIFY(!s.history.forward(s.top()).has_value());
  }

  void aScreenClosedWithAResultLeavesForwardAsItWas() {
    Screens s;
    s.navigator.push(s.page("home"));
    s.navigator.push(s.page("settings"));
    s.navigator.pop();
    QCOMPARE(s.history.forwardCount(), 1);
    s.navigator.push(s.page("edit"));
    // Popping with a value neither clears the list nor adds edit to it, so settings is still next.
    s.navigator.pop(QStringLiteral("/recordings/Talk (edited).m4a"));
    QTRY_COMPARE(s.history.forwardCount(), 1);
    QCOMPARE(s.history.forward(s.top()).has_value(), true);
    QCOMPARE(s.navigator.currentRoute()->settings().name, QStringLiteral("settings"));
  }

  void popupsNeverEnterTheList() {
    Screens s;
    s.navigator.push(s.page("home"));
    s.navigator.push(s.page("settings"));
    s.navigator.pop();
    s.navigator.push(new PopupRoute([] { return new QLabel("menu"); }, {}, {"menu", {}}));
    s.navigator.pop();
    // The popup pushed and popped left the list at its one page.
    QCOMPARE(s.history.forwardCount(), 1);
  }

  void anotherKindOfPageClearsTheList() {
    Screens s;
    s.navigator.push(s.page("home"));
    s.navigator.push(s.page("settings"));
    s.navigator.pop();
    s.navigator.push(new OneOffPage([] { return new QLabel("once"); }));
    s.navigator.pop();
    // Leaving a page that cannot be rebuilt empties the list.
    QCOMPARE(s.history.forwardCount(), 0);
  }

  void forwardIsOffOnceTheNavigatorIsGone() {
    NavHistory history;
    QLabel elsewhere;
    {
      Navigator navigator;
      navigator.addObserver(&history);
      navigator.push(new PageRoute([] { return new QLabel("home"); }));
      navigator.push(new PageRoute([] { return new QLabel("settings"); }));
      navigator.pop();
      // Any widget may be asked; while the navigator lives, forward is on.
      QVERIFY(history.canForward(&elsewhere));
      navigator.removeObserver(&history);
    }
    // With the observer removed and the navigator destroyed, forward is off even though a page was
    // kept.
    QVERIFY(!history.canForward(&elsewhere));
  }

  void listenersHearAfterTheOperationNotDuringIt() {
    Screens s;
    int heard = 0;
    connect(&s.history, &ChangeNotifier::changed, this, [&] { ++heard; });
    s.navigator.push(s.page("home"));
    s.navigator.push(s.page("settings"));
    s.navigator.pop();
    // Nothing is heard during the three calls; the notification only comes on a later turn of the
    // event loop.
    QCOMPARE(heard, 0);
    QTRY_COMPARE(heard, 1);
  }
};

QTEST_MAIN(NavHistoryTest)
#include "nav_history_test.moc"
