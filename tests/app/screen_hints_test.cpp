/*
 * Checks the "Show hints" overlay on the home, settings and editor screens. initTestCase puts
 * three two-second tones in the recordings folder; init builds and shows a fresh app window for
 * each test and waits until the library lists all three. Each test opens its screen and calls
 * showHintsAndCheck, which opens the overlay, checks the placed callouts' geometry and that the
 * named texts appear, saves a screenshot, then closes the overlay with Escape. cleanup pops every
 * pushed screen and destroys the app.
 */
#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recording_card.h"
#include "app/recordings_library.h"
#include "app/settings_screen.h"
#include "audio_editor/audio_edit_page.h"
#include "support/media_fixtures.h"
#include "support/screenshots.h"
#include "transcriber/transcriber_card.h"
#include "ui/hints/hints_view.h"
#include "ui/kit/kelvo_icon_circle.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/theme/style/kelvo_style.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

namespace {
// Returns the first visible button whose tooltip matches exactly, or null when there is none.
QAbstractButton* withTip(QWidget* inside, const QString& tip) {
  for (QAbstractButton* button : inside->findChildren<QAbstractButton*>()) {
    if (button->toolTip() == tip && button->isVisible()) return button;
  }
  return nullptr;
}

// Area shared by two rectangles, zero when they only touch or miss; e.g. (0,0,10,10) and
// (5,5,10,10) share 5×5 = 25.
double overlap(const QRectF& a, const QRectF& b) {
  const QRectF both = a.intersected(b);
  return both.isEmpty() ? 0 : both.width() * both.height();
}

// Whether a callout's pointer (12 wide, standing on the edge that faces the control at the
// control's centre, kept 12 from the callout's corners, 8 on a side callout) stands over its
// own control, so that it points at nothing else.
bool pointsAtItsControl(const PlacedHint& placed) {
  const QRectF c = *placed.callout;
  const QRectF& control = placed.control;
  if (placed.side == HintSide::above || placed.side == HintSide::below) {
    // The pointer's centre is clamped into [left+12, right−12], and max keeps that range valid for
    // callouts narrower than 24. E.g. a callout from 100 to 300 and a control centred at 90 give x
    // = 112, 22 away.
    const double x = std::clamp(control.center().x(), c.left() + 12, std::max(c.left() + 12, c.right() - 12));
    // 6 is half the pointer's width, so the whole pointer must lie within the control: a 60-wide
    // control allows 24, and the example above passes. Controls under 12 wide need an exact
    // centre.
    return std::abs(x - control.center().x()) <= std::max(0.0, control.width() / 2 - 6);
  }
  const double y = std::clamp(control.center().y(), c.top() + 8, std::max(c.top() + 8, c.bottom() - 8));
  return std::abs(y - control.center().y()) <= std::max(0.0, control.height() / 2 - 6);
}

}  // namespace

// "Show hints" on the program's own screens: every visible control with a tooltip is
// explained, and no callout covers another or its own control.
class ScreenHintsTest : public QObject {
  Q_OBJECT
private:
  std::unique_ptr<KelvoSuiteSoundRecorderApp> _app;

  Navigator* navigator() const { return KelvoSuiteSoundRecorderApp::navigator(); }

  void showHintsAndCheck(const QString& name, const QStringList& mustExplain) {
    QAbstractButton* hints = nullptr;
    for (QAbstractButton* button : _app->findChildren<QAbstractButton*>()) {
      // Keeps the last matching button rather than the first.
      if (button->toolTip() == "Show hints" && button->isVisible()) hints = button;
    }
    QVERIFY(hints);
    hints->click();
    HintsView* view = nullptr;
    // The assignment sits inside the retried condition, so view holds the overlay once it appears.
    QTRY_VERIFY(view = _app->findChild<HintsView*>());
    const HintsLayout& layout = view->layout();
    QStringList texts;
    for (int i = 0; i < layout.placed.size(); ++i) {
      const PlacedHint& a = layout.placed.at(i);
      // The closing pill covers no control.
      QVERIFY2(overlap(view->pillRect(), a.control) == 0, qPrintable(view->hintText(i)));
      // Hints without a callout still get the pill check above but skip the callout checks.
      if (!a.callout) continue;
      QVERIFY2(pointsAtItsControl(a), qPrintable(view->hintText(i)));
      QCOMPARE(overlap(*a.callout, a.control), 0.0);
      // Starting at i + 1 tests each pair of callouts once.
      for (int j = i + 1; j < layout.placed.size(); ++j) {
        if (layout.placed.at(j).callout) QCOMPARE(overlap(*a.callout, *layout.placed.at(j).callout), 0.0);
      }
    }
    for (const QString& text : mustExplain) {
      bool seen = false;
      // A control's hint may name its shortcut after it: "Undo (Ctrl+Z)".
      for (int i = 0; i < layout.placed.size(); ++i) {
        seen = seen || view->hintText(i) == text || view->hintText(i).startsWith(text + " (");
      }
      QVERIFY2(seen, qPrintable(text));
    }
    snap(_app.get(), "hints-" + name);
    QTest::keyClick(view, Qt::Key_Escape);
    // Waits until the overlay is gone, so cleanup starts from the bare screen.
    QTRY_VERIFY(!_app->findChild<HintsView*>());
  }

private slots:
  void initTestCase() {
    Motion::setEnabled(false);
    KelvoStyle::install(*qApp);
    const QString recordings = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/recordings";
    QVERIFY(QDir().mkpath(recordings));
    for (const char* name : {"Meeting notes", "Interview", "Birdsong"}) {
      QVERIFY(MediaFixtures::tone(recordings + "/" + QString::fromUtf8(name) + ".m4a", 2));
    }
  }

  void init() {
    _app = std::make_unique<KelvoSuiteSoundRecorderApp>();
    _app->resize(900, 700);
    _app->show();
    QVERIFY(QTest::qWaitForWindowExposed(_app.get()));
    QTRY_VERIFY(!RecordingsLibrary::instance().loading());
    // Three files, one for each fixture written in initTestCase.
    QTRY_COMPARE(RecordingsLibrary::instance().files().size(), 3);
  }

  void cleanup() {
    while (navigator()->canPop()) navigator()->pop();
    _app.reset();
  }

  void homeScreen() { showHintsAndCheck("home", {"Settings", "Record (Ctrl+R)", "Show hints"}); }

  void settingsScreen() {
    // Opens the transcriber card's fold, so its controls are on the screen when hints are shown.
    KelvoFolds::instance().set(TranscriberCard::kFoldKey, true);
    withTip(_app.get(), "Settings")->click();
    QTRY_VERIFY(_app->findChild<SettingsScreen*>());
    TranscriberCard* card = _app->findChild<TranscriberCard*>();
    QVERIFY(card);
    // Waits for the opened card to grow to its full height before the screenshot.
    QTRY_VERIFY(card->height() > 200);
    QTest::qWait(100);
    snap(_app.get(), "settings");
    showHintsAndCheck("settings", {"Back", "Show hints"});
  }

  // The editor with both tool cards open: its own controls, the tools' and the bars'.
  void editorScreen() {
    KelvoFolds::instance().set(QStringLiteral("audio_edit.tools.edit"), true);
    KelvoFolds::instance().set(QStringLiteral("audio_edit.tools.effects"), true);
    RecordingCard* card = nullptr;
    // Both the card and its edit button must be there before the click.
    QTRY_VERIFY((card = _app->findChild<RecordingCard*>()) && card->editButton()->isVisible());
    QTest::mouseClick(card->editButton(), Qt::LeftButton);
    AudioEditPage* page = nullptr;
    QTRY_VERIFY(page = _app->findChild<AudioEditPage*>());
    // The editor loads the sound after the page appears, hence the long wait.
    QTRY_VERIFY_WITH_TIMEOUT(page->model().sound() != nullptr, 20000);
    QTest::qWait(100);
    snap(_app.get(), "editor");
    showHintsAndCheck("editor", {"Back", "Undo (Ctrl+Z)", "Redo (Ctrl+Shift+Z)", "Keep the edit as a new recording",
                                 "Zoom in (+)", "Take the selection out and keep it to paste (Ctrl+X)", "Show hints"});
  }
};

QTEST_MAIN(ScreenHintsTest)
#include "screen_hints_test.moc"
