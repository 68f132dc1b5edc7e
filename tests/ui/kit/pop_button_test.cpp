/*
 * Tests PopButton, built from a label, an optional action, an icon name and a busy flag. The
 * button is active only when it has an action and is not busy. Only then do a click on it, a click
 * on its label, or Space run the action. An inactive button is reported as disabled and uses
 * onSurface at 0.38 for its label, icon and dot. Busy shows the dot in place of the icon. The last
 * test checks the insets around the content at the button's natural size.
 */
#include "ui/kit/kelvo_busy_dot.h"
#include "ui/kit/kelvo_symbol.h"
#include "ui/kit/pop_button.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kelvo_tint.h"

#include <QAccessible>
#include <QLabel>
#include <QtTest>

namespace {
// Qt Test warns about the press and the release that nobody took: exactly what is expected.
void ignoreUnacceptedClick() {
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Mouse event \"MousePress\" not accepted"));
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Mouse event \"MouseRelease\" not accepted"));
}
}  // namespace

class PopButtonTest : public QObject {
  Q_OBJECT
private slots:
  // The active column is the expected result, true only in the row with an action that is idle.
  void onlyAnActiveButtonRunsItsAction_data() {
    QTest::addColumn<bool>("withAction");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("active");
    QTest::addRow("action, idle") << true << false << true;
    QTest::addRow("action, busy") << true << true << false;
    QTest::addRow("no action") << false << false << false;
    QTest::addRow("no action, busy") << false << true << false;
  }
  void onlyAnActiveButtonRunsItsAction() {
    QFETCH(bool, withAction);
    QFETCH(bool, busy);
    QFETCH(bool, active);
    int runs = 0;
    std::function<void()> action;
    if (withAction) action = [&runs] { ++runs; };
    PopButton button("Save", action, "check", busy);
    button.resize(button.sizeHint());
    button.show();
    // Each call covers the press and the release of one click, so each ignored click needs its own
    // call.
    if (!active) ignoreUnacceptedClick();
    QTest::mouseClick(&button, Qt::LeftButton);
    if (!active) ignoreUnacceptedClick();
    QTest::mouseClick(button.labelView(), Qt::LeftButton);
    if (!active) {
      // keyClick sends a press and a release, and an inactive button refuses both, which gives two
      // warnings.
      QTest::ignoreMessage(QtWarningMsg, "Keyboard event not accepted by receiving widget");
      QTest::ignoreMessage(QtWarningMsg, "Keyboard event not accepted by receiving widget");
    }
    QTest::keyClick(&button, Qt::Key_Space);
    // The button click, the label click and Space give three runs when active.
    QCOMPARE(runs, active ? 3 : 0);
    QCOMPARE(button.isActive(), active);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), "Save");
    QCOMPARE(accessible->state().disabled, !active);

    const ColorScheme& scheme = AppTheme::instance().scheme();
    // Label, icon and busy dot share one ink, checked even for the dot that is hidden.
    const QColor ink = active ? scheme.onPrimary : withOpacity(scheme.onSurface, 0.38);
    QCOMPARE(button.labelView()->palette().color(QPalette::WindowText), ink);
    QCOMPARE(button.iconView()->colour(), ink);
    QCOMPARE(button.busyDot()->colour(), ink);
  }

  void busyShowsTheDotInsteadOfTheIcon() {
    int runs = 0;
    PopButton button("Transcribe", [&runs] { ++runs; }, "check", true);
    button.show();
    QVERIFY(button.busyDot()->isVisibleTo(&button));
    QVERIFY(!button.iconView()->isVisibleTo(&button));
    // The dot is 22 wide and the icon below is 24 wide.
    QCOMPARE(button.busyDot()->width(), 22);

    button.setBusy(false);
    QVERIFY(!button.busyDot()->isVisibleTo(&button));
    QVERIFY(button.iconView()->isVisibleTo(&button));
    QCOMPARE(button.iconView()->width(), 24);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 1);

    // Busy again blocks the action, so the count stays at 1.
    button.setBusy(true);
    ignoreUnacceptedClick();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 1);
  }

  void theContentLeavesItsInsets() {
    PopButton button("Save", [] {}, "check");
    button.resize(button.sizeHint());
    button.show();
    const QRect icon(button.iconView()->mapTo(&button, QPoint(0, 0)), button.iconView()->size());
    const QRect label(button.labelView()->mapTo(&button, QPoint(0, 0)), button.labelView()->size());
    // At its natural size the content is tight against the insets: 16 left, 24 right.
    QCOMPARE(icon.left(), 16);
    // QRect::right() is left + width − 1, so the −1 turns it into the gap in pixels: 10 between
    // icon and label.
    QCOMPARE(label.left() - icon.right() - 1, 10);
    QCOMPARE(button.width() - label.right() - 1, 24);
    // Vertically only lower bounds hold, because the height can exceed the content plus insets.
    QVERIFY(icon.top() >= 16);
    QVERIFY(button.height() - icon.bottom() - 1 >= 16);
  }
};

int runPopButtonTest(int argc, char** argv) {
  PopButtonTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "pop_button_test.moc"
