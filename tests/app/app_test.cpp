/*
 * Drives the whole app window with motion off. It opens Settings from the home list's button and
 * moves back and forward through the navigator's history. It also checks that choosing the largest
 * text size redraws the app bar's title at the new size straight away. The helpers find the
 * visible screen of a type, and the button whose tooltip is Settings.
 */
#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recordings_page.h"
#include "app/settings_screen.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/app_bar/nav_buttons.h"
#include "ui/kit/kelvo_elided_label.h"
#include "ui/kit/motion.h"
#include "ui/kit/text_size_card.h"
#include "ui/navigator/navigator.h"

#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

namespace {
template <typename Screen>
Screen* shown(Navigator* navigator) {
  // Returns the first visible screen of that type, or null; screens the navigator keeps hidden are
  // skipped.
  for (Screen* screen : navigator->findChildren<Screen*>()) {
    if (screen->isVisible()) return screen;
  }
  return nullptr;
}

// Matches on the tooltip alone, so it finds the button even if it carries no text.
QToolButton* settingsButton(RecordingsPage* page) {
  for (QToolButton* button : page->findChildren<QToolButton*>()) {
    if (button->toolTip() == QStringLiteral("Settings")) return button;
  }
  return nullptr;
}
}  // namespace

class AppTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { Motion::setEnabled(false); }

  void homeThenSettingsThenBackAndForward() {
    KelvoSuiteSoundRecorderApp app;
    app.resize(1280, 720);
    app.show();
    Navigator* navigator = KelvoSuiteSoundRecorderApp::navigator();
    QVERIFY(navigator);
    RecordingsPage* home = shown<RecordingsPage>(navigator);
    QVERIFY(home);
    QCOMPARE(home->appBar()->title(), QStringLiteral("Sound Recorder"));
    QVERIFY(!home->appBar()->navButtons());

    settingsButton(home)->click();
    SettingsScreen* settings = shown<SettingsScreen>(navigator);
    QVERIFY(settings);
    QCOMPARE(settings->appBar()->title(), QStringLiteral("Settings"));
    QVERIFY(settings->findChild<TextSizeCard*>());
    QVERIFY(!home->isVisible());

    NavButtons* buttons = settings->appBar()->navButtons();
    // Back is enabled because home lies behind Settings in the history.
    QVERIFY(buttons->backButton()->isEnabled());
    buttons->backButton()->click();
    QTRY_VERIFY(home->isVisible());
    // Going back leaves only the home route in the navigator.
    QCOMPARE(navigator->routes().size(), 1);

    // Opening a screen keeps the list: the new Settings screen offers the closed one again.
    settingsButton(home)->click();
    SettingsScreen* reopened = shown<SettingsScreen>(navigator);
    QTRY_VERIFY(reopened->appBar()->navButtons()->forwardButton()->isEnabled());
    reopened->appBar()->navButtons()->forwardButton()->click();
    // Now three routes: home and two Settings screens, the fresh one ahead of the reopened one.
    QCOMPARE(navigator->routes().size(), 3);
    SettingsScreen* fresh = shown<SettingsScreen>(navigator);
    QVERIFY(fresh && fresh != reopened && fresh != settings);
    // The fresh screen is last in the history, so nothing lies forward of it.
    QTRY_VERIFY(!fresh->appBar()->navButtons()->forwardButton()->isEnabled());
  }

  void choosingATextSizeRedrawsTheBarAtOnce() {
    KelvoSuiteSoundRecorderApp app;
    app.resize(1280, 720);
    app.show();
    Navigator* navigator = KelvoSuiteSoundRecorderApp::navigator();
    settingsButton(shown<RecordingsPage>(navigator))->click();
    SettingsScreen* settings = shown<SettingsScreen>(navigator);
    auto* card = settings->findChild<TextSizeCard*>();
    const int before = settings->appBar()->findChild<KelvoElidedLabel*>()->font().pixelSize();
    card->choice(TextSize::largest)->click();
    QCOMPARE(TextSize::current().value(), TextSize::largest);
    // The title's pixel size must already be scaled by 1.7 for largest, with no wait after the
    // click.
    QCOMPARE(settings->appBar()->findChild<KelvoElidedLabel*>()->font().pixelSize(), qRound(before * 1.7));
    // Set back to standard so the largest size does not stay in effect after this test.
    card->choice(TextSize::standard)->click();
  }
};

QTEST_MAIN(AppTest)
#include "app_test.moc"
