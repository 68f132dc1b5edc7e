/*
 * Checks the application's own tooltips: once installed, a ToolTip help event on a widget that has
 * a tip is accepted and shows a bubble. The bubble sits 56 pixels above the control, or below it
 * when there is no room above, and is kept 16 pixels from the window's sides. Leaving the control,
 * pressing a mouse button or pressing a key hides it again. The test holds the installed instance
 * to query its state, and hides the bubble after every test.
 */
#include "ui/theme/style/callout_look.h"
#include "ui/theme/style/kelvo_style.h"
#include "ui/theme/style/kelvo_tooltips.h"

#include <QApplication>
#include <QHelpEvent>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {
// The event is ignored first, so it comes back accepted only if a handler took it. A widget
// without a tip therefore returns false.
bool sendToolTipEvent(QWidget* widget, const QPoint& pos) {
  QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
  event.ignore();
  QApplication::sendEvent(widget, &event);
  return event.isAccepted();
}

// The widget's rectangle in its window's coordinates, the space in which bubbleRect is compared
// here.
QRect inWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }
}  // namespace

class KelvoToolTipsTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    KelvoStyle::install(*qApp);
    // install returns the application-wide instance, which is kept to query what is shown.
    _tips = &KelvoToolTips::install(*qApp);
  }
  // Hides the bubble so that one test's bubble cannot carry into the next.
  void cleanup() { _tips->hide(); }

  // In a 600-wide window, a middle control centres the bubble over it. Controls at either edge
  // hold the bubble 16 from that side, so its right end is at 600−16 = 584. At the top there is no
  // room above, so the bubble goes below.
  void showsAboveTheControl_data() {
    QTest::addColumn<QRect>("control");
    QTest::addColumn<bool>("above");
    QTest::addColumn<QString>("across");  // centred on the control, or held at a window side
    QTest::addRow("in the middle") << QRect(250, 300, 100, 40) << true << "centred";
    QTest::addRow("at the left edge") << QRect(0, 300, 40, 40) << true << "left";
    QTest::addRow("at the right edge") << QRect(560, 300, 40, 40) << true << "right";
    QTest::addRow("at the top-left corner, no room above") << QRect(0, 0, 40, 40) << false << "left";
  }
  void showsAboveTheControl() {
    QFETCH(QRect, control);
    QFETCH(bool, above);
    QFETCH(QString, across);
    QWidget window;
    window.resize(600, 500);
    auto* button = new QPushButton(QStringLiteral("Trim"), &window);
    button->setGeometry(control);
    button->setToolTip(QStringLiteral("Cut the silence away"));
    window.show();

    QVERIFY(sendToolTipEvent(button, QPoint(5, 5)));
    QTRY_VERIFY(_tips->isShowing());
    QCOMPARE(_tips->text(), QStringLiteral("Cut the silence away"));
    const QRect bubble = _tips->bubbleRect();
    const QRect placed = inWindow(button);
    // bottom()+1 turns QRect's inclusive bottom into the first row under the bubble, so the gap
    // measured is 56.
    if (above) QCOMPARE(placed.top() - (bubble.bottom() + 1), 56);
    else QCOMPARE(bubble.top() - (placed.bottom() + 1), 56);
    if (across == "centred") QVERIFY(qAbs(bubble.center().x() - placed.center().x()) <= 1);
    else if (across == "left") QCOMPARE(bubble.left(), 16);
    else QCOMPARE(bubble.right() + 1, window.width() - 16);
    // Whatever the placement, the bubble stays within 16 of both window sides.
    QVERIFY(bubble.left() >= 16 && bubble.right() < window.width() - 16 + 1);
  }

  void hidesOnLeavePressAndKey_data() {
    QTest::addColumn<int>("trigger");
    QTest::addRow("pointer leaves") << int(QEvent::Leave);
    QTest::addRow("mouse press") << int(QEvent::MouseButtonPress);
    QTest::addRow("key press") << int(QEvent::KeyPress);
  }
  // Each trigger hides the bubble and also clears the control it was shown for.
  void hidesOnLeavePressAndKey() {
    QFETCH(int, trigger);
    QWidget window;
    window.resize(400, 300);
    auto* button = new QPushButton(QStringLiteral("Play"), &window);
    button->setGeometry(150, 200, 100, 40);
    button->setToolTip(QStringLiteral("Play from the start"));
    window.show();
    sendToolTipEvent(button, QPoint(5, 5));
    QTRY_VERIFY(_tips->isShowing());

    // The leave event goes to the button itself, while the press and the key go to the window.
    if (trigger == QEvent::Leave) {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(button, &leave);
    } else if (trigger == QEvent::MouseButtonPress) {
      QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(10, 10));
    } else {
      QTest::keyClick(&window, Qt::Key_A);
    }
    QVERIFY(!_tips->isShowing());
    QVERIFY(_tips->control() == nullptr);
  }

  // A widget without a tip leaves the event unaccepted for Qt to handle. qWait(0) lets queued work
  // run before checking that no bubble appeared.
  void widgetsWithoutTipAreLeftToQt() {
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Silent"), &window);
    window.show();
    QVERIFY(!sendToolTipEvent(button, QPoint(5, 5)));
    QTest::qWait(0);
    QVERIFY(!_tips->isShowing());
  }

  // The bubble is a direct child of the window, the only one besides the button, and lets mouse
  // events through. Its geometry strictly contains bubbleRect, and the extra margin is room for
  // its shadow.
  void bubbleIsAChildOfTheWindowAndLeavesRoomForItsShadow() {
    QWidget window;
    window.resize(400, 300);
    auto* button = new QPushButton(QStringLiteral("Share"), &window);
    button->setGeometry(150, 200, 100, 40);
    button->setToolTip(QStringLiteral("Send the recording"));
    window.show();
    sendToolTipEvent(button, QPoint(5, 5));
    QTRY_VERIFY(_tips->isShowing());
    QWidget* bubble = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (child != button) bubble = child;
    QVERIFY(bubble);
    QVERIFY(bubble->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(bubble->geometry().contains(_tips->bubbleRect()));
    QVERIFY(bubble->geometry() != _tips->bubbleRect());
  }

  // A 240-wide window leaves 240−2×16 = 208 for the bubble, so this text wraps. The bubble grows
  // taller than one line but stays 56 above the control.
  void longTipsWrapInsideTheWindow() {
    QWidget window;
    window.resize(240, 400);
    auto* button = new QPushButton(QStringLiteral("Help"), &window);
    button->setGeometry(20, 300, 200, 40);
    button->setToolTip(QStringLiteral("Transcribes the recording on this computer, then keeps the text beside it"));
    window.show();
    sendToolTipEvent(button, QPoint(5, 5));
    QTRY_VERIFY(_tips->isShowing());
    const QRect bubble = _tips->bubbleRect();
    QVERIFY(bubble.left() >= 16);
    QVERIFY(bubble.right() < window.width() - 16);
    const CalloutLook look = CalloutLook::current();
    // One line's height: the font's line height plus the top and bottom padding.
    const int oneLine = QFontMetrics(look.font).height() + look.padding.top() + look.padding.bottom();
    QVERIFY(bubble.height() > oneLine);
    QCOMPARE(button->geometry().top() - (bubble.bottom() + 1), 56);
  }

  // An item's own tip is used when the event reaches the viewport over that item, and the gap is
  // measured from the item's rectangle in list coordinates.
  void itemsOfListsShowTheirOwnTips() {
    QListWidget list;
    list.resize(300, 600);
    for (int i = 0; i < 20; ++i) list.addItem(QStringLiteral("Recording %1").arg(i));
    list.item(15)->setToolTip(QStringLiteral("Recorded yesterday"));
    list.show();
    const QRect item = list.visualItemRect(list.item(15));
    QVERIFY(sendToolTipEvent(list.viewport(), item.center()));
    QTRY_VERIFY(_tips->isShowing());
    QCOMPARE(_tips->text(), QStringLiteral("Recorded yesterday"));
    const QRect placed(list.viewport()->mapTo(&list, item.topLeft()), item.size());
    QCOMPARE(placed.top() - (_tips->bubbleRect().bottom() + 1), 56);

    // An item without a tip takes the bubble away.
    QVERIFY(!sendToolTipEvent(list.viewport(), list.visualItemRect(list.item(2)).center()));
    QVERIFY(!_tips->isShowing());
  }

private:
  // Points at the application-wide instance from install. The test does not own it.
  KelvoToolTips* _tips = nullptr;
};

// QTEST_MAIN creates the QApplication that the windows and install need.
QTEST_MAIN(KelvoToolTipsTest)
#include "kelvo_tooltips_test.moc"
