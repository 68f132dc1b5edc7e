/*
 * Checks that AppTheme tracks the desktop palette while the program runs, and that ThemeCrossFade
 * covers a switch of brightness. The first test sets QApplication palettes and counts change
 * signals. The second paints a Surface, switches the theme, and samples the centre pixel to see
 * whether the old or the new surface colour shows. Both tests share the one AppTheme instance, so
 * each ends with the theme on light and motion enabled for whatever test runs next.
 */
#include "ui/kit/motion.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/theme_cross_fade.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QtTest>

namespace {
// Stands for the program's content: painted in the theme's surface colour.
class Surface : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::instance().scheme().surface); }
};

// Renders the widget to an image and reads its centre pixel; for the 200x100 root below, that
// pixel is (100, 50).
QColor middleOf(QWidget& root) { return root.grab().toImage().pixelColor(root.width() / 2, root.height() / 2); }
}  // namespace

class AppThemeTest : public QObject {
  Q_OBJECT
private slots:
  void theSchemeFollowsTheDesktopWhileRunning() {
    AppTheme& theme = AppTheme::instance();
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    QApplication::setPalette(light);
    theme.followSystem();
    QCOMPARE(theme.brightness(), Brightness::light);

    int changes = 0;
    QObject listener;  // the count lives in this test alone; later tests change the theme too
    connect(&theme, &ChangeNotifier::changed, &listener, [&] { ++changes; });
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    QApplication::setPalette(dark);
    // QTRY_COMPARE runs the event loop until the brightness changes, because the switch need not
    // happen inside setPalette itself.
    QTRY_COMPARE(theme.brightness(), Brightness::dark);
    QCOMPARE(theme.scheme().surface, AppTheme::dark().surface);
    QCOMPARE(changes, 1);

    QApplication::setPalette(light);
    QTRY_COMPARE(theme.brightness(), Brightness::light);
    QCOMPARE(theme.scheme().surface, AppTheme::light().surface);
  }

  void aThemeSwitchFadesFromTheOldLook_data() {
    QTest::addColumn<bool>("motion");
    QTest::addRow("motion on: a cross-fade") << true;
    QTest::addRow("motion off: at once") << false;
  }
  void aThemeSwitchFadesFromTheOldLook() {
    QFETCH(bool, motion);
    AppTheme& theme = AppTheme::instance();
    theme.setBrightness(Brightness::light);
    Motion::setEnabled(motion);
    Surface root;
    root.resize(200, 100);
    root.show();
    ThemeCrossFade* fade = ThemeCrossFade::install(&root);
    // A freshly installed fade is fully transparent before any switch.
    QCOMPARE(fade->opacity(), 0.0);

    theme.setBrightness(Brightness::dark);
    if (motion) {
      // The old look lies over the new one at first, and fades away.
      QCOMPARE(fade->opacity(), 1.0);
      QCOMPARE(middleOf(root), AppTheme::light().surface);
      QTRY_COMPARE_WITH_TIMEOUT(fade->opacity(), 0.0, 10000);
    } else {
      QCOMPARE(fade->opacity(), 0.0);
    }
    // With motion on or off, the overlay ends hidden and the new surface colour shows through.
    QVERIFY(!fade->isVisible());
    QCOMPARE(middleOf(root), AppTheme::dark().surface);
    Motion::setEnabled(true);
    theme.setBrightness(Brightness::light);
  }
};

QTEST_MAIN(AppThemeTest)
#include "app_theme_test.moc"
