/*
 * Tests icon menu rows built by kelvoIconMenuItem. Clicks on the row or on its icon circle emit
 * chosen with the row's value only when the row is enabled. A disabled row is dimmed through an
 * opacity effect and reported as disabled to accessibility. A destructive row takes the scheme's
 * error colour for its label and its icon, even after a later theme change. cleanup sets the
 * shared AppTheme back to light.
 */
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/kit/kelvo_icon_menu_item.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/typography.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// The icon colour for plain rows; a destructive row shows the error colour instead.
const QColor kAccent(0x1E, 0x88, 0xE5);
}  // namespace

namespace {
// Qt Test warns about the press and the release that nobody took: exactly what is expected.
void ignoreUnacceptedClick() {
  // Each call absorbs one matching warning, so the helper has to run before each click that a
  // disabled row ignores.
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Mouse event \"MousePress\" not accepted"));
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Mouse event \"MouseRelease\" not accepted"));
}
}  // namespace

class MenuItemTest : public QObject {
  Q_OBJECT
private slots:
  void cleanup() { AppTheme::instance().setBrightness(Brightness::light); }

  void aRowIsChosenOnlyWhenEnabled_data() {
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<bool>("enabled");
    QTest::addRow("plain") << false << true;
    QTest::addRow("destructive") << true << true;
    QTest::addRow("disabled") << false << false;
    QTest::addRow("disabled destructive") << true << false;
  }
  void aRowIsChosenOnlyWhenEnabled() {
    QFETCH(bool, destructive);
    QFETCH(bool, enabled);
    std::unique_ptr<KelvoIconMenuItem> row(kelvoIconMenuItem(
        "delete", kAccent, "Delete", QVariant("delete-recording"), {.destructive = destructive, .enabled = enabled}));
    // Given its natural height and shown, so that the test clicks are delivered to the row.
    row->resize(280, row->sizeHint().height());
    row->show();
    QSignalSpy chosen(row.get(), &KelvoIconMenuItem::chosen);
    if (!enabled) ignoreUnacceptedClick();
    QTest::mouseClick(row.get(), Qt::LeftButton);
    // Also a click on the icon circle, which has no action of its own.
    if (!enabled) ignoreUnacceptedClick();
    // The circle passes the tap to the row, so an enabled row emits chosen twice.
    QTest::mouseClick(row->iconCircle(), Qt::LeftButton);
    if (enabled) {
      QCOMPARE(chosen.size(), 2);
      // The first signal argument carries the value given when the row was built.
      QCOMPARE(chosen.at(0).at(0).value<QVariant>(), QVariant("delete-recording"));
    } else {
      QCOMPARE(chosen.size(), 0);
      // Disabled rows are dimmed to an opacity of 0.45.
      QCOMPARE(qobject_cast<QGraphicsOpacityEffect*>(row->graphicsEffect())->opacity(), 0.45);
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row.get());
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), "Delete");
    QCOMPARE(accessible->state().disabled, !enabled);
  }

  void aDestructiveRowIsDrawnInTheErrorColour_data() {
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<Brightness>("brightness");
    QTest::addRow("plain, light") << false << Brightness::light;
    QTest::addRow("destructive, light") << true << Brightness::light;
    QTest::addRow("destructive, dark") << true << Brightness::dark;
  }
  void aDestructiveRowIsDrawnInTheErrorColour() {
    QFETCH(bool, destructive);
    QFETCH(Brightness, brightness);
    std::unique_ptr<KelvoIconMenuItem> row(
        kelvoIconMenuItem("delete", kAccent, "Delete", 7, {.destructive = destructive}));
    // The row follows a theme change made after it was built.
    AppTheme::instance().setBrightness(brightness);
    const ColorScheme& scheme = AppTheme::instance().scheme();
    const QColor label = row->labelView()->palette().color(QPalette::WindowText);
    QCOMPARE(label, destructive ? scheme.error : scheme.onSurface);
    QCOMPARE(row->iconCircle()->colour(), destructive ? scheme.error : kAccent);
    QCOMPARE(row->labelView()->font().weight(), QFont::DemiBold);
    QCOMPARE(row->labelView()->font().pixelSize(), Typography::font(TextRole::titleMedium).pixelSize());
    // Size and weight do not depend on the destructive flag or the brightness: a row 56 high, with
    // a circle 40 wide.
    QCOMPARE(row->height(), 56);
    QCOMPARE(row->iconCircle()->width(), 40);
    QCOMPARE(row->value(), QVariant(7));
  }
};

// Called from the kit test main, which adds the returned failure count.
int runMenuItemTest(int argc, char** argv) {
  MenuItemTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "menu_item_test.moc"
