#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QPalette>
#include <QtTest>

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
    connect(&theme, &ChangeNotifier::changed, this, [&] { ++changes; });
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    QApplication::setPalette(dark);
    QTRY_COMPARE(theme.brightness(), Brightness::dark);
    QCOMPARE(theme.scheme().surface, AppTheme::dark().surface);
    QCOMPARE(changes, 1);

    QApplication::setPalette(light);
    QTRY_COMPARE(theme.brightness(), Brightness::light);
    QCOMPARE(theme.scheme().surface, AppTheme::light().surface);
  }
};

QTEST_MAIN(AppThemeTest)
#include "app_theme_test.moc"
