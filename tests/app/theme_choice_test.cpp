#include "app/app_entry.h"
#include "app/recordings_page.h"
#include "app/settings_screen.h"
#include "platform/preferences.h"
#include "support/await_task.h"
#include "ui/kit/kelvo_panel.h"
#include "ui/kit/tap_target.h"
#include "ui/kit/motion.h"
#include "ui/kit/theme_card.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QProcess>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Brightness)

namespace {
// The program started again, as a process of its own in this test's home folder.
QString nextStartShows() {
  QProcess program;
  program.start(QStringLiteral(TELL_THEME_AFTER_START), {});
  if (!program.waitForFinished(60000) || program.exitCode() != 0) return "failed: " + program.readAllStandardError();
  return QString::fromUtf8(program.readAllStandardOutput()).trimmed();
}

QAbstractButton* withTip(QWidget* inside, const QString& tip) {
  for (QAbstractButton* button : inside->findChildren<QAbstractButton*>()) {
    if (button->toolTip() == tip && button->isVisible()) return button;
  }
  return nullptr;
}
}  // namespace

// "Theme" in Settings: chosen with the mouse on the real screen, shown at once, stored, and
// shown again by the program's next start, before its first frame.
class ThemeChoiceTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { Motion::setEnabled(false); }

  void aChoiceShowsAtOnceAndLastsAcrossARestart() {
    std::unique_ptr<QWidget> root(startApplication({}));
    root->resize(900, 700);
    root->show();
    QVERIFY(QTest::qWaitForWindowExposed(root.get()));
    // This desktop (offscreen) is light and says nothing of dark mode.
    QCOMPARE(AppTheme::instance().brightness(), Brightness::light);
    QCOMPARE(nextStartShows(), QString("light painted"));

    QTRY_VERIFY(withTip(root.get(), "Settings"));
    withTip(root.get(), "Settings")->click();
    ThemeCard* card = nullptr;
    QTRY_VERIFY((card = root->findChild<ThemeCard*>()) && card->isVisible());
    if (!card->isOpen()) card->panel()->header()->activate();
    QTRY_VERIFY(card->isOpen() && card->choice(ThemeChoice::dark)->isVisible());
    QVERIFY(card->choice(ThemeChoice::system)->isChecked());
    QCOMPARE(card->summary(), QString("Like the system"));

    const auto choose = [&](ThemeChoice::Value value) {
      // Scrolled into view, as the user does, then a click beside the words, not on the radio.
      QWidget* row = card->choice(value)->parentWidget();
      root->findChild<SettingsScreen*>()->findChild<QScrollArea*>()->ensureWidgetVisible(row);
      QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
    };
    choose(ThemeChoice::dark);
    QCOMPARE(AppTheme::instance().brightness(), Brightness::dark);
    QCOMPARE(card->summary(), QString("Dark"));
    QCOMPARE(Preferences::instance().stringValue(ThemeChoice::kPreferenceKey), std::optional<QString>("dark"));
    QCOMPARE(nextStartShows(), QString("dark painted"));

    choose(ThemeChoice::system);
    QCOMPARE(AppTheme::instance().brightness(), Brightness::light);
    QCOMPARE(nextStartShows(), QString("light painted"));

    choose(ThemeChoice::dark);
    Navigator::rootOf(card)->pop();
    QTRY_VERIFY(root->findChild<RecordingsPage*>()->isVisible());
    root.reset();
    QCOMPARE(nextStartShows(), QString("dark painted"));
  }

  // The choice against the desktop's own setting: "Like the system" follows it while running,
  // the other two hold whatever it does; a stored name that is no choice means the desktop's.
  void theChoiceAgainstTheDesktop_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("desktopDark");
    QTest::addColumn<Brightness>("shown");
    QTest::addRow("like the system, desktop light") << "system" << false << Brightness::light;
    QTest::addRow("like the system, desktop dark") << "system" << true << Brightness::dark;
    QTest::addRow("light, desktop dark") << "light" << true << Brightness::light;
    QTest::addRow("dark, desktop light") << "dark" << false << Brightness::dark;
    QTest::addRow("an unknown name, desktop dark") << "sepia" << true << Brightness::dark;
    QTest::addRow("nothing stored, desktop light") << "" << false << Brightness::light;
  }
  void theChoiceAgainstTheDesktop() {
    QFETCH(QString, stored);
    QFETCH(bool, desktopDark);
    QFETCH(Brightness, shown);
    QTemporaryDir folder;
    Preferences preferences(folder.filePath("preferences.json"));
    if (!stored.isEmpty()) preferences.setString(ThemeChoice::kPreferenceKey, stored);
    ThemeChoice::current().set(ThemeChoice::dark);  // what an earlier read left
    Preferences fresh(folder.filePath("preferences.json"));
    awaitTask(ThemeChoice::load(fresh));
    QPalette desktop;
    desktop.setColor(QPalette::Window, desktopDark ? QColor(0x20, 0x20, 0x24) : QColor(0xEF, 0xEF, 0xEF));
    QApplication::setPalette(desktop);
    AppTheme::instance().followSystem();
    QTRY_COMPARE(AppTheme::instance().brightness(), shown);
    QApplication::setPalette(QPalette());
  }
};

QTEST_MAIN(ThemeChoiceTest)
#include "theme_choice_test.moc"
