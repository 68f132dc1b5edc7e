/*
 * Tests the program's entry and its main window. runHostProgram takes the application, a factory
 * for the root widget and an optional callback that gets the new window. It returns 0 when the
 * window is closed and 1 when the factory throws. HostWindow's showWhenDrawn, bringToFront and
 * afterFirstFrame are checked against the window system's state, which changes asynchronously.
 */
#include "base/debug_log.h"
#include "host/host_program.h"
#include "host/host_window.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <stdexcept>

class HostTest : public QObject {
  Q_OBJECT
private slots:
  void theWindowShowsItsTitleAndSizeAndClosesWithZero() {
    QString title;
    QRect geometry;
    bool rootInside = false;
    bool hiddenWhenMade = false;
    // Queued before runHostProgram enters its event loop, so it runs once the loop starts and the
    // window is shown. Closing the window there is what lets runHostProgram return.
    QTimer::singleShot(0, this, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<HostWindow*>(widget);
        if (!window || !window->isVisible()) continue;
        title = window->windowTitle();
        geometry = window->geometry();
        rootInside = window->findChild<QLabel*>() != nullptr;
        window->close();
      }
    });
    // The callback gets the window before it is shown, which hiddenWhenMade records.
    const int code = runHostProgram(
        *qApp, [] { return new QLabel("root"); }, [&](HostWindow& window) { hiddenWhenMade = !window.isVisible(); });
    QCOMPARE(code, 0);
    QVERIFY(hiddenWhenMade);
    QCOMPARE(title, QStringLiteral("Kelvo Suite Sound Recorder"));
    QCOMPARE(geometry.size(), QSize(1280, 720));
    QVERIFY(rootInside);
  }

  void aWindowBroughtToTheFrontIsShownAndActive() {
    HostWindow window(new QLabel("root"));
    window.showWhenDrawn();
    // The window is minimized first, so bringToFront must restore it and not only raise it.
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    window.bringToFront();
    QTRY_VERIFY(window.isActiveWindow());
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
  }

  // What waits for the first frame (the media layer's load) runs once, after the window is
  // exposed and painted, never before it is shown.
  void workAfterTheFirstFrameWaitsForIt() {
    HostWindow window(new QLabel("root"));
    int calls = 0;
    bool painted = false;
    window.afterFirstFrame([&] {
      ++calls;
      painted = window.isVisible() && window.windowHandle()->isExposed();
    });
    // Events are processed while the window is still hidden, so a call here would mean it ran
    // before showing.
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    window.showWhenDrawn();
    QTRY_COMPARE(calls, 1);
    QVERIFY(painted);
    // Showing the window a second time must not run the work again; the wait gives a second call
    // time to arrive.
    window.hide();
    window.show();
    QTest::qWait(50);
    QCOMPARE(calls, 1);
  }

  void aRootThatCannotBeMadeEndsWithOne() {
    // Messages from the expected failure go to a sink that drops them; nullptr is set once the
    // call returns.
    setDebugLogSink([](const QString&) {});
    const int code = runHostProgram(*qApp, []() -> QWidget* { throw std::runtime_error("no engine"); });
    setDebugLogSink(nullptr);
    QCOMPARE(code, 1);
  }
};

QTEST_MAIN(HostTest)
#include "host_test.moc"
