/*
 * Exercises the hold loupe from two sides: the geometry and hint functions are checked against
 * tables of rows, and a live window built by Program is driven with synthetic touch and mouse
 * events. Each live test builds its own Program, whose loupe wraps a content widget with a 500 ms
 * hold time. Touch events reach the window through the one touch device that initTestCase creates,
 * and that must happen before any Program copies its pointer. Lens and hint states are polled with
 * QTRY macros because the loupe opens only after its hold time has passed.
 */
#include "ui/loupe/kelvo_hold_loupe.h"
#include "ui/loupe/loupe_geometry.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace std::chrono_literals;
using namespace loupe_geometry;

namespace {
// One touch screen for every test, as Qt registers it with the window system.
QPointingDevice* touchScreen = nullptr;

// The program under the loupe: a text field, a button and a tall scrolling list.
struct Program {
  QWidget window;
  // Fields are built in declaration order, so content exists before the child widgets that take it
  // as parent and before the loupe receives it.
  QWidget* content = new QWidget();
  QLineEdit* field = new QLineEdit(QStringLiteral("hello there world"), content);
  QPushButton* button = new QPushButton(QStringLiteral("Play"), content);
  QScrollArea* list = new QScrollArea(content);
  KelvoHoldLoupe* loupe;
  // Copied when the Program is built, so initTestCase must already have set touchScreen.
  QPointingDevice* finger = touchScreen;

  Program() {
    window.resize(600, 900);
    field->setGeometry(50, 300, 300, 40);
    button->setGeometry(400, 300, 100, 40);
    list->setGeometry(50, 450, 500, 400);
    auto* tall = new QWidget();
    // Content 4000 high in a 400-high area gives the list room to scroll in the scrolling test.
    tall->setMinimumHeight(4000);
    list->setWidget(tall);
    // Content goes into the loupe with a 500 ms hold, and the zero margins keep the loupe flush
    // with the window that touches are sent to.
    loupe = new KelvoHoldLoupe(content, 500ms);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(loupe);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }
  // Empty while no lenses show; once shown, the tests compare it with the finger's point.
  std::optional<QPointF> lens() const { return loupe->lensPosition().value(); }
  std::optional<QString> hint() const { return loupe->hint().value(); }
  // The centre of a widget in window coordinates, which is where touch events are aimed.
  QPoint at(QWidget* w) const { return w->mapTo(&window, w->rect().center()); }
};
}  // namespace

class LoupeTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { touchScreen = QTest::createTouchDevice(); }
  void cleanupTestCase() { delete touchScreen; }

  void lensesKeepToTheLayer_data() {
    QTest::addColumn<QPointF>("finger");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("upperTop");
    QTest::addColumn<double>("pill");
    // 100 from the top: only the upper lens's lowest 30 show, so the pill goes to the lower.
    QTest::newRow("near the top") << QPointF(300, 100) << 600.0 << 185.0 << -200.0 << 358.0;
    // At y 500 the upper lens top is 500 − 70 − kDiameter = 200, so these rows fit a kDiameter of
    // 230. A left of 185 then centres the lens on x 300. The pill's 388 lies 42 above the upper
    // lens's bottom at 430, just as 358 lies 42 above the lower lens's bottom at 400 in the row
    // before.
    QTest::newRow("middle") << QPointF(300, 500) << 600.0 << 185.0 << 200.0 << 388.0;
    QTest::newRow("left edge") << QPointF(20, 500) << 600.0 << 0.0 << 200.0 << 388.0;
    // Near an edge the lens is held inside the 600 width: x 20 would give −95, so it stops at 0,
    // and x 590 would give 475, so it stops at 600 − 230 = 370.
    QTest::newRow("right edge") << QPointF(590, 500) << 600.0 << 370.0 << 200.0 << 388.0;
    // A layer narrower than the lens centres it instead: (200 − 230) / 2 = −15.
    QTest::newRow("200 wide: centred") << QPointF(150, 500) << 200.0 << -15.0 << 200.0 << 388.0;
  }
  void lensesKeepToTheLayer() {
    QFETCH(QPointF, finger);
    QFETCH(double, width);
    QFETCH(double, left);
    QFETCH(double, upperTop);
    QFETCH(double, pill);
    QCOMPARE(upperLens(finger, width), QRectF(left, upperTop, kDiameter, kDiameter));
    // In every row the lower lens sits 70 below the finger.
    QCOMPARE(lowerLens(finger, width), QRectF(left, finger.y() + 70, kDiameter, kDiameter));
    QCOMPARE(pillTop(finger, width), pill);
  }

  void pillSaysWhatLiftingOffers_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("clipboard");
    QTest::addColumn<QString>("hint");
    QTest::newRow("selection, text to paste") << 0 << 5 << false << true << "Release to copy/paste";
    QTest::newRow("selection, empty clipboard") << 0 << 5 << false << false << "Release to copy";
    QTest::newRow("read-only selection") << 0 << 5 << true << true << "Release to copy";
    QTest::newRow("caret, text to paste") << 3 << 3 << false << true << "Release to paste";
    // A read-only field can take no paste, and a caret has nothing to copy, so no hint is offered.
    QTest::newRow("read-only caret") << 3 << 3 << true << true << "";
    QTest::newRow("caret, empty clipboard") << 3 << 3 << false << false << "";
    // −1 marks no selection, and the hint stays empty even with text on the clipboard.
    QTest::newRow("no valid selection") << -1 << -1 << false << true << "";
  }
  void pillSaysWhatLiftingOffers() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, readOnly);
    QFETCH(bool, clipboard);
    QFETCH(QString, hint);
    // An absent hint becomes an empty string here, so the empty rows mean no hint at all.
    QCOMPARE(hintFor({start, end, readOnly}, clipboard).value_or(QString()), hint);
  }

  void mouseShowsNothing() {
    Program p;
    QTest::mousePress(p.button, Qt::LeftButton);
    // The press is held for a second, twice the 500 ms hold time, yet a mouse never starts a hold.
    QTest::qWait(1000);
    QVERIFY(!p.loupe->isHolding());
    QVERIFY(!p.lens());
    QTest::mouseRelease(p.button, Qt::LeftButton);
  }

  // The hold follows a slowly drifting finger and opens where it is when the time is up; a
  // quick jump ends it.
  void driftKeepsTheHoldAndAJumpEndsIt_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("lenses");
    QTest::newRow("10 px every 100 ms") << 10 << true;
    QTest::newRow("20 px at once") << 20 << false;
  }
  void driftKeepsTheHoldAndAJumpEndsIt() {
    QFETCH(int, step);
    QFETCH(bool, lenses);
    Program p;
    QPoint at(200, 200);
    QTest::touchEvent(&p.window, p.finger).press(0, at);
    // Ten-pixel steps are sent three times, 100 ms apart, and end 30 px to the right; the
    // twenty-pixel row sends a single move.
    const int moves = step == 10 ? 3 : 1;
    for (int i = 0; i < moves; ++i) {
      QTest::qWait(100);
      at += QPoint(step, 0);
      QTest::touchEvent(&p.window, p.finger).move(0, at);
    }
    if (lenses) {
      QTRY_VERIFY_WITH_TIMEOUT(p.lens(), 5000);
      // The lenses open at the finger's last place, (230, 200), not at the point where it went
      // down.
      QCOMPARE(*p.lens(), QPointF(at));
      // Once shown, the lenses follow the finger.
      QTest::touchEvent(&p.window, p.finger).move(0, at + QPoint(0, 60));
      QCOMPARE(*p.lens(), QPointF(at + QPoint(0, 60)));
    } else {
      // The jump ends the hold at once, and waiting 800 ms, past the 500 ms hold time, shows that
      // it does not start again.
      QVERIFY(!p.loupe->isHolding());
      QTest::qWait(800);
      QVERIFY(!p.lens());
    }
    QTest::touchEvent(&p.window, p.finger).release(0, at);
    // Lifting hides the lenses right away, without any wait.
    QVERIFY(!p.lens());
  }

  void aSecondFingerChangesNothing() {
    Program p;
    QTest::touchEvent(&p.window, p.finger).press(0, QPoint(200, 200));
    QTest::qWait(100);
    // The first finger is reported as stationary while a second one touches down and lifts
    // elsewhere.
    QTest::touchEvent(&p.window, p.finger).stationary(0).press(1, QPoint(400, 600));
    QTest::touchEvent(&p.window, p.finger).stationary(0).release(1, QPoint(400, 600));
    QTRY_VERIFY_WITH_TIMEOUT(p.lens(), 5000);
    // The lenses open at the first finger, untouched by the second.
    QCOMPARE(*p.lens(), QPointF(200, 200));
    QTest::touchEvent(&p.window, p.finger).release(0, QPoint(200, 200));
  }

  // Over the focused field with two words selected and text on the clipboard: the pill
  // offers both, and the field's menu opens a moment after the lift.
  void liftOverTheFocusedFieldOpensItsMenu() {
    Program p;
    QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    p.field->setFocus();
    // Focus arrives asynchronously, so the test waits for it before pressing.
    QTRY_VERIFY(p.field->hasFocus());
    QTest::touchEvent(&p.window, p.finger).press(0, p.at(p.field));
    p.field->setSelection(0, 11);  // as the long press selects words under the finger
    QTRY_VERIFY_WITH_TIMEOUT(p.lens(), 5000);
    // Polled, because the hint may settle after the lenses appear; both actions are offered since
    // the selection is editable and the clipboard holds text.
    QTRY_COMPARE(p.hint(), std::optional<QString>(QStringLiteral("Release to copy/paste")));
    QTest::touchEvent(&p.window, p.finger).release(0, p.at(p.field));
    // The lenses go on the lift, but the menu comes later, so it is polled for; closing it keeps
    // the popup from outliving this test.
    QVERIFY(!p.lens());
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 5000);
    QApplication::activePopupWidget()->close();
  }

  void overAButtonNoPillAndNoMenu() {
    Program p;
    QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    p.field->setFocus();
    QTest::touchEvent(&p.window, p.finger).press(0, p.at(p.button));
    QTRY_VERIFY_WITH_TIMEOUT(p.lens(), 5000);
    QTest::qWait(300);  // past the second look at the hint
    // A button takes no text, so no pill shows even with the clipboard full.
    QVERIFY(!p.hint());
    QTest::touchEvent(&p.window, p.finger).release(0, p.at(p.button));
    QTest::qWait(500);
    // Half a second after the lift, still no popup has opened.
    QVERIFY(!QApplication::activePopupWidget());
  }

  void scrollingASixthOfTheScreenHidesTheLenses() {
    Program p;
    QTest::touchEvent(&p.window, p.finger).press(0, QPoint(300, 600));
    QTRY_VERIFY_WITH_TIMEOUT(p.lens(), 5000);
    QScrollBar* bar = p.list->verticalScrollBar();
    bar->setValue(100);  // 900 high: a sixth is 150
    // 100 is under the 150 limit, so the lenses stay.
    QVERIFY(p.lens());
    bar->setValue(40);  // 160 in all
    // Movement back counts too: 100 down then 60 up is 160, past 150, so the lenses hide.
    QVERIFY(!p.lens());
    QTest::touchEvent(&p.window, p.finger).release(0, QPoint(300, 600));
  }
};

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  LoupeTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "loupe_test.moc"
