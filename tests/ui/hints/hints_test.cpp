/*
 * Drives the hints overlay end to end on real widgets. KelvoHints::find is checked for which
 * tooltipped controls it reports and in what order. KelvoHints::show is checked for the
 * empty-screen notice and for the overlay's layout, selection, closing and fading. Screen builds a
 * shown window whose navigator holds a page of three tooltipped buttons, and view() finds the
 * HintsView under that window. Tests that open the overlay start the show coroutine without
 * awaiting it, then poll with QTRY macros until the view appears or goes. Motion is off by
 * default, one test row turns it on, and cleanup turns it off after every test.
 */
#include "ui/hints/hints_view.h"
#include "ui/hints/kelvo_hints.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"
#include "support/await_task.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QtTest>

namespace {
// Every button gets the same label "b" and only the tooltip differs, so hints can be told apart by
// tooltip text alone.
QPushButton* button(QWidget* parent, const QString& tip, QRect geometry) {
  auto* b = new QPushButton(QStringLiteral("b"), parent);
  b->setToolTip(tip);
  b->setGeometry(geometry);
  return b;
}

QStringList texts(const QList<Hint>& hints) {
  QStringList list;
  for (const Hint& hint : hints) list << hint.text;
  return list;
}

// A screen of three buttons on a navigator in a shown window.
struct Screen {
  QWidget window;
  // The navigator is a child of the window, so it lives and dies with it.
  Navigator* navigator = new Navigator(&window);
  QPointer<QWidget> page;
  Screen() {
    window.resize(600, 500);
    navigator->setGeometry(window.rect());
    // page is set only when the navigator runs this builder. Being a QPointer, it turns null if
    // the page is destroyed.
    navigator->push(new PageRoute([this] {
      auto* content = new QWidget();
      button(content, QStringLiteral("Play it"), QRect(260, 200, 80, 40));
      button(content, QStringLiteral("Delete it"), QRect(40, 40, 80, 40));
      button(content, QStringLiteral("Share it"), QRect(480, 40, 80, 40));
      page = content;
      return content;
    }));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  // Null while no overlay is open; tests poll it with QTRY to see the overlay come and go.
  HintsView* view() const { return window.findChild<HintsView*>(); }
};
}  // namespace

class HintsTest : public QObject {
  Q_OBJECT
private slots:
  // Runs after every test function, so the motion row of fadesUnlessMotionIsReduced leaves no
  // animation setting behind for the next test.
  void cleanup() { Motion::setEnabled(false); }

  // Only what a user can see and reach explains itself.
  void onlyVisibleControlsOnTopGiveHints_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("hints");
    QTest::newRow("as it is") << "" << QStringList{"Top", "Middle"};
    QTest::newRow("tooltip of spaces") << "spaces" << QStringList{"Top"};
    QTest::newRow("hidden") << "hidden" << QStringList{"Top"};
    QTest::newRow("parent at opacity 0") << "transparent parent" << QStringList{"Top"};
    QTest::newRow("a third covered: 6 of 9 reach") << "cover 1 column" << QStringList{"Top", "Middle"};
    QTest::newRow("two thirds covered: 3 of 9 reach") << "cover 2 columns" << QStringList{"Top"};
    QTest::newRow("outside the window") << "outside" << QStringList{"Top"};
  }
  void onlyVisibleControlsOnTopGiveHints() {
    QFETCH(QString, change);
    QFETCH(QStringList, hints);
    QWidget window;
    window.resize(400, 300);
    button(&window, QStringLiteral("Top"), QRect(10, 10, 60, 30));
    auto* holder = new QWidget(&window);
    holder->setGeometry(100, 100, 200, 100);
    // Middle sits at window position (100, 100) and is 90 by 90. The changes below blank, hide,
    // fade, cover or move it, while Top stays untouched as the control that always gives a hint.
    QPushButton* middle = button(holder, QStringLiteral("Middle"), QRect(0, 0, 90, 90));
    if (change == "spaces") middle->setToolTip(QStringLiteral("   "));
    if (change == "hidden") middle->hide();
    if (change == "transparent parent") {
      auto* effect = new QGraphicsOpacityEffect(holder);
      effect->setOpacity(0);
      holder->setGraphicsEffect(effect);
    }
    if (change.startsWith("cover")) {
      auto* panel = new QWidget(holder);
      const int columns = change == "cover 1 column" ? 1 : 2;
      // The panel covers the right 30 or 60 pixels of the 90-wide button, one or two of the three
      // thirds the row names call columns. raise puts the panel above Middle.
      panel->setGeometry(90 - columns * 30, 0, columns * 30, 90);
      panel->raise();
    }
    // At x 500 the holder lies wholly to the right of the 400-wide window.
    if (change == "outside") holder->move(500, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Expected lists are in reading order, so Top at y 10 comes before Middle at y 100.
    QCOMPARE(texts(KelvoHints::find(&window)), hints);
  }

  void controlsInsideTooltippedControlsCountToo() {
    QWidget window;
    window.resize(300, 200);
    QPushButton* outer = button(&window, QStringLiteral("Outer"), QRect(10, 10, 200, 100));
    // Inner sits at window (110, 40), inside Outer's area. Both are reported, and Outer comes
    // first because its top is higher.
    button(outer, QStringLiteral("Inner"), QRect(100, 30, 60, 40));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(texts(KelvoHints::find(&window)), (QStringList{"Outer", "Inner"}));
  }

  void screenWithoutHintsSaysSo() {
    QWidget window;
    window.resize(400, 300);
    auto* navigator = new Navigator(&window);
    navigator->setGeometry(window.rect());
    QPointer<QWidget> page;
    // The page has no tooltipped controls, so show finds nothing and returns by itself, which lets
    // awaitTask run it to the end.
    navigator->push(new PageRoute([&page] { return page = new QWidget(); }));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    awaitTask(KelvoHints::show(page));
    // The empty case is told through the notification bar instead of an overlay, so no HintsView
    // may exist.
    QCOMPARE(NotificationBar::currentText(), std::optional<QString>(KelvoHints::kNoHintsText));
    QVERIFY(!window.findChild<HintsView*>());
  }

  // Callouts and outlines lie over the controls they explain; a tap on a callout selects it,
  // a tap elsewhere or Escape closes.
  void overlayExplainsAndCloses_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("tap") << "tap";
    QTest::newRow("escape") << "escape";
  }
  void overlayExplainsAndCloses() {
    QFETCH(QString, how);
    Screen screen;
    bool closed = false;
    // page and closed are parameters rather than captures, so they are kept in the coroutine
    // frame; the lambda object is a temporary. closed turns true only when show returns.
    auto showing = [](QWidget* page, bool& closed) -> QCoro::Task<> {
      co_await KelvoHints::show(page);
      closed = true;
    }(screen.page, closed);
    QTRY_VERIFY(screen.view());
    HintsView* view = screen.view();
    const HintsLayout& layout = view->layout();
    QCOMPARE(layout.placed.size(), 3);
    QVERIFY(layout.leftovers().isEmpty());
    // In reading order: the two top buttons, then the middle one.
    const QPoint pageAt = screen.page->mapTo(&screen.window, QPoint(0, 0));
    // Button geometry is in page coordinates and the layout's is in window coordinates, hence the
    // shift by where the page's origin sits in the window.
    QCOMPARE(layout.placed.at(2).control, QRectF(QRect(260, 200, 80, 40).translated(pageAt)));
    QCOMPARE(layout.placed.at(2).side, HintSide::above);

    // A tap on a callout only selects it; the overlay stays and show has not returned.
    QTest::mouseClick(view, Qt::LeftButton, {}, layout.placed.at(2).callout->center().toPoint());
    QCOMPARE(view->selected(), std::optional<int>(2));
    QVERIFY(!closed);

    // (5, 480) lies below every button and callout in the 600 by 500 window, so it counts as a tap
    // elsewhere.
    if (how == "tap") QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 480));
    else QTest::keyClick(view, Qt::Key_Escape);
    QTRY_VERIFY(closed);
    // show returning and the view leaving the window are waited for separately.
    QTRY_VERIFY(!screen.view());
  }

  // With motion on, the overlay fades in and out over 150 ms; reduced motion shows it and
  // takes it away at once.
  void fadesUnlessMotionIsReduced_data() {
    QTest::addColumn<bool>("motion");
    QTest::newRow("motion") << true;
    QTest::newRow("reduced motion") << false;
  }
  void fadesUnlessMotionIsReduced() {
    QFETCH(bool, motion);
    // Set per row; cleanup switches motion off again afterwards.
    Motion::setEnabled(motion);
    Screen screen;
    startDetachedShow(screen.page);
    QTRY_VERIFY(screen.view());
    // A QPointer, so the check after closing sees the view deleted instead of reading a dangling
    // pointer.
    QPointer<HintsView> view = screen.view();
    if (motion) {
      // Just after the view appears the fade-in has only begun, so opacity is still under 1. The
      // 5000 ms timeout is far above the 150 ms fade.
      QVERIFY(view->opacity() < 1);
      QTRY_COMPARE_WITH_TIMEOUT(view->opacity(), 1.0, 5000);
    } else {
      QCOMPARE(view->opacity(), 1.0);
    }
    QTest::keyClick(view, Qt::Key_Escape);
    if (motion) {
      // Escape starts a fade-out, so the view must still exist right away and disappear only
      // later.
      QVERIFY(view);
      QTRY_VERIFY(view->opacity() < 1);
      QTRY_VERIFY_WITH_TIMEOUT(!view, 5000);
    } else {
      // Without motion the overlay is gone right after Escape: the navigator's top route is the
      // page route again.
      QVERIFY(screen.navigator->currentRoute()->isPageRoute());
    }
  }

private:
  static void startDetachedShow(QWidget* page) {
    // The returned task is dropped unawaited; the test never waits for show to end and watches the
    // view instead.
    [](QWidget* page) -> QCoro::Task<> { co_await KelvoHints::show(page); }(page);
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Reduced motion is the default for every test; only the motion row of one test turns it on.
  Motion::setEnabled(false);
  HintsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "hints_test.moc"
