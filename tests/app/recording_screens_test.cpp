/*
 * Drives the whole recorder app window through the recording screen, the red recording bar and the
 * home screen's record action, then checks screen text, the recordings library and the staging
 * folder after each take. Each test gets a new app from init and ends through cleanup, while the
 * ActiveRecording, RecordingsLibrary and MicrophoneChoice singletons carry over from one test to
 * the next. initTestCase renders a spoken phrase to a WAV file once, and tests that need sound
 * hold a MicFeed on it for their whole body. startRecording is the common entry: it clicks Record,
 * then waits for the screen and for the take to start.
 */
#include "platform/audio/audio_test_support.h"
#include "support/screenshots.h"
#include "support/shown_buttons.h"
#include "support/unwritable.h"

#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "platform/audio/microphone_choice.h"
#include "platform/standard_folders.h"
#include "sound_recorder/active_recording.h"
#include "sound_recorder/background_record_page.h"
#include "sound_recorder/record_looks.h"
#include "sound_recorder/record_view.h"
#include "sound_recorder/recording_bar.h"
#include "sound_recorder/recording_place.h"
#include "ui/app_bar/kelvo_app_bar.h"
#include "ui/app_bar/nav_buttons.h"
#include "ui/hints/hints_view.h"
#include "ui/kit/kelvo_fab.h"
#include "ui/kit/kelvo_symbol.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"
#include "ui/notification/notification_bar.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/style/kelvo_style.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

using namespace audiotest;

namespace {
// Returns the first visible child of the given screen type under the navigator, or null; screens
// still alive but hidden on the route stack are skipped, so the result is the one on show.
template <typename Screen>
Screen* shown(Navigator* navigator) {
  for (Screen* screen : navigator->findChildren<Screen*>()) {
    if (screen->isVisible()) return screen;
  }
  return nullptr;
}

// Lists the audio_* files in the recording staging folder. Tests expect it empty once a take is
// kept or thrown away, and holding one .m4a while a refused take waits.
QStringList stagedTakes() {
  const QString staging = RecordingPlace::stagingFolder(StandardFolders::instance(), "recording");
  return QDir(staging).entryList({"audio_*"}, QDir::Files);
}
}  // namespace

// The recording screen, the red bar and the home screen's record action in the whole
// program's root, recording from the private audio server's virtual microphone.
class RecordingScreensTest : public QObject {
  Q_OBJECT
private:
  // Holds speech.wav for the whole run and is removed with the test object.
  QTemporaryDir _folder;
  QString _speech;
  // Made in init and destroyed in cleanup, so every test starts from a new window.
  std::unique_ptr<KelvoSuiteSoundRecorderApp> _app;
  // These outlive each app instance, so cleanup must leave the recording idle for the next test.
  ActiveRecording& _recording = ActiveRecording::instance();
  RecordingsLibrary& _library = RecordingsLibrary::instance();

  Navigator* navigator() const { return KelvoSuiteSoundRecorderApp::navigator(); }
  RecordingsPage* home() const { return navigator()->findChild<RecordingsPage*>(); }
  RecordingBarHost* barHost() const { return _app->findChild<RecordingBarHost*>(); }

  // Waits first for the recording screen, then up to 12 seconds for the take itself to start. The
  // QTRY macros return from the enclosing function on failure, and a bare return does not compile
  // in a function returning a pointer, so each macro runs inside a void lambda; after a failure
  // this helper still returns, possibly null.
  BackgroundRecordPage* startRecording() {
    home()->recordButton()->click();
    BackgroundRecordPage* page = nullptr;
    [&] { QTRY_VERIFY(page = shown<BackgroundRecordPage>(navigator())); }();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(_recording.started(), 12000); }();
    return page;
  }

private slots:
  // Animations are turned off so that waits don't hang on transitions.
  void initTestCase() {
    REQUIRE_PULSE_SERVER();
    Motion::setEnabled(false);
    KelvoStyle::install(*qApp);
    _speech = _folder.filePath("speech.wav");
    // espeak-ng -w writes the spoken phrase to the WAV file instead of playing it.
    QVERIFY(awaitTask(ChildProcess::run("espeak-ng", {"-w", _speech, "Kelvo records what it hears, and keeps it"})).succeeded());
  }

  // Every screenshot gets the same 900×700 window, and the library must finish its first read
  // before any test counts files in it.
  void init() {
    _app = std::make_unique<KelvoSuiteSoundRecorderApp>();
    _app->resize(900, 700);
    _app->show();
    QVERIFY(QTest::qWaitForWindowExposed(_app.get()));
    QTRY_VERIFY(!_library.loading());
  }

  // Order matters: a running take is cancelled before the app goes, and saving must finish so no
  // write lands in the next test. Only after the routes are popped and the app is destroyed is
  // pageOpen expected false. keepWhenAway is set back on because backWithTheBoxClearedKeepsTheFile
  // turns it off.
  void cleanup() {
    if (!_recording.idle()) awaitTask(_recording.cancel());
    QTRY_VERIFY(!_recording.saving().value());
    // Closed screens are told to the observers; a navigator that goes tells nobody.
    while (navigator()->canPop()) navigator()->pop();
    _app.reset();
    QTRY_VERIFY(!_recording.pageOpen().value());
    ActiveRecording::keepWhenAway().set(true);
  }

  // Record, stop, and find the take at the top of the list, with its length, and hearing
  // what was said into the microphone. The saving strip shows from Stop until it is kept.
  void aWholeTakeLandsInTheLibrary() {
    // Counted first, so the checks after Stop are relative to whatever earlier tests left in the
    // shared library.
    const qsizetype before = _library.files().size();
    QList<RecordLooks::BarArea> areas;
    QObject watching;  // the watch ends with this test
    // Records which bar area shows at each change of the saving flag. Exactly two changes are
    // expected, saving strip then nothing, so any extra flip fails the comparison below.
    connect(&_recording.saving(), &ChangeNotifier::changed, &watching, [&] { areas << barHost()->shows(); });
    MicFeed feed(_speech);
    BackgroundRecordPage* page = startRecording();
    QCOMPARE(page->appBar()->title(), QStringLiteral("Record audio"));
    QCOMPARE(page->view()->stateText(), QStringLiteral("Recording"));
    QCOMPARE(page->view()->deviceText(), QStringLiteral("Microphone: KelvoMic"));
    QVERIFY(page->view()->stopButton()->isEnabled());
    // A level above 0.3 shows that the fed speech reaches the meter, not just that recording
    // began.
    QTRY_VERIFY_WITH_TIMEOUT(page->view()->levelBar()->fraction() > 0.3, 5000);
    // Stopping once the clock reads 00:03 gives a take of about three seconds, which the length
    // check below accepts from 2.8 to 4.5 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(page->view()->timeText(), QStringLiteral("00:03"), 6000);
    snapAtTextSizes(_app.get(), "recording");
    page->view()->stopButton()->click();

    QTRY_COMPARE_WITH_TIMEOUT(_library.files().size(), before + 1, 10000);
    QTRY_VERIFY(NotificationBar::currentText().value_or(QString()).startsWith("Recorded: Recording "));
    // The newest kept file is expected first in files(), and its name must be the one the notice
    // reported.
    const QString kept = _library.files().first();
    QCOMPARE("Recorded: " + RecordingsLibrary::nameOf(kept), *NotificationBar::currentText());
    QTRY_VERIFY(home()->isVisible());
    QTRY_VERIFY(!_recording.saving().value());
    QCOMPARE(areas, QList<RecordLooks::BarArea>({RecordLooks::BarArea::savingStrip, RecordLooks::BarArea::nothing}));
    QTRY_VERIFY_WITH_TIMEOUT(_library.lengthOf(kept).has_value(), 10000);
    const auto length = _library.lengthOf(kept)->value();
    // The range allows for start and stop delays around the 3 seconds the clock showed; on failure
    // the measured milliseconds are printed.
    QVERIFY2(length >= std::chrono::milliseconds(2800) && length <= std::chrono::milliseconds(4500),
             qPrintable(QString::number(length.count())));
    const QVector<qint16> heard = decodeWithFfmpeg(kept);
    // A peak above -30 dB means the speech was kept, not the zeros the virtual microphone gives
    // when nothing plays.
    QVERIFY(peakDb(heard) > -30);
    QCOMPARE(stagedTakes(), QStringList());
  }

  // The virtual microphone gives only zeros until something is played into it.
  void aMicrophoneThatHearsNothingIsToldUntilSoundComes() {
    BackgroundRecordPage* page = startRecording();
    RecordView* view = page->view();
    // Right after the start the notice is empty; it appears only after a stretch of silence, hence
    // the wait of up to 8 seconds.
    QCOMPARE(view->noticeText(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(view->noticeText(), RecordLooks::kNoSoundNotice, 8000);
    QVERIFY(_recording.started());
    QCOMPARE(view->stateText(), QStringLiteral("Recording"));
    snap(_app.get(), "no-sound");
    // Playing speech only now must clear the notice while the same take keeps running.
    MicFeed feed(_speech);
    QTRY_COMPARE_WITH_TIMEOUT(view->noticeText(), QString(), 5000);
    QVERIFY(_recording.started());
  }

  // A chosen microphone that is not connected: the take comes from the system default, and
  // the screen says both.
  void aChosenMicrophoneThatIsAwayIsSaid() {
    // Chooses a device id the server doesn't have. The screen then names the source actually in
    // use and puts the chosen name in the notice.
    MicrophoneChoice::instance().choose({"kelvo_unplugged", "Old headset"});
    MicFeed feed(_speech);
    BackgroundRecordPage* page = startRecording();
    QCOMPARE(page->view()->deviceText(), QStringLiteral("Microphone: KelvoMic"));
    QCOMPARE(page->view()->noticeText(), RecordLooks::notConnectedNotice("Old headset"));
    // Puts the shared choice back to the system default for the tests that follow.
    MicrophoneChoice::instance().choose({QByteArray(), MicrophoneChoice::kSystemDefault});
  }

  void pausingGreysTheScreenAndStopsTheClock() {
    BackgroundRecordPage* page = startRecording();
    RecordView* view = page->view();
    QVERIFY(view->dot()->isVisible());
    // Space reaches the page only once it holds focus.
    QTRY_VERIFY(page->hasFocus());
    QTest::keyClick(page, Qt::Key_Space);
    QTRY_VERIFY(_recording.paused());
    QCOMPARE(view->stateText(), QStringLiteral("Paused"));
    QCOMPARE(view->pauseButton()->text(), QStringLiteral("Resume"));
    QVERIFY(!view->dot()->isVisible());
    QCOMPARE(view->micSymbol()->colour(), AppTheme::instance().scheme().outline);
    QCOMPARE(view->levelBar()->fraction(), 0.0);
    snapAtTextSizes(_app.get(), "paused");
    // The clock shows whole seconds, so 1.5 seconds would cross at least one tick if it were still
    // running.
    const QString stood = view->timeText();
    QTest::qWait(1500);
    QCOMPARE(view->timeText(), stood);
    view->pauseButton()->click();
    QTRY_VERIFY(!_recording.paused());
    // After Resume the symbol goes back to a fixed red rather than the theme's outline colour.
    QCOMPARE(view->micSymbol()->colour(), QColor(0xD5, 0, 0));
  }

  // "Show hints" explains the recording screen's controls while it records.
  void hintsExplainTheRecordingScreen() {
    BackgroundRecordPage* page = startRecording();
    QAbstractButton* show = nullptr;
    // The hints button is found by its tooltip among the visible app bar buttons.
    for (QAbstractButton* button : page->appBar()->findChildren<QAbstractButton*>()) {
      if (button->toolTip() == QStringLiteral("Show hints") && button->isVisible()) show = button;
    }
    QVERIFY(show);
    show->click();
    HintsView* hints = nullptr;
    QTRY_VERIFY(hints = _app->findChild<HintsView*>());
    QVERIFY(hints->layout().placed.size() >= 2);
    QVERIFY(hints->layout().placed.first().callout);
    snap(_app.get(), "hints-recording");
    // Escape destroys the hints view, as the findChild wait shows, while the take keeps running.
    QTest::keyClick(hints, Qt::Key_Escape);
    QTRY_VERIFY(!_app->findChild<HintsView*>());
    QVERIFY(_recording.started());
  }

  // Escape leaves the screen like Back; the recording goes on under the red bar, whose tap
  // (twice, quickly) opens one recording screen, and whose Stop keeps the take from anywhere.
  void leavingKeepsRecordingUnderTheBar() {
    const qsizetype before = _library.files().size();
    BackgroundRecordPage* page = startRecording();
    QTRY_VERIFY(page->hasFocus());
    // Escape acts like Back: home shows again while the take goes on under the bar.
    QTest::keyClick(page, Qt::Key_Escape);
    QTRY_VERIFY(home()->isVisible());
    QVERIFY(_recording.started());
    QTRY_COMPARE(barHost()->shows(), RecordLooks::BarArea::bar);
    QVERIFY(barHost()->bar()->isVisible());
    // The prefix only holds while the clock is under ten seconds, so this check must come early in
    // the take.
    QTRY_VERIFY(barHost()->bar()->text().startsWith(QStringLiteral("Recording  ·  00:0")));
    snapAtTextSizes(_app.get(), "bar_over_home");

    // Two quick clicks must open just one recording screen: the stack holds home plus one page,
    // and the bar hides while that page shows.
    QTest::mouseClick(barHost()->bar(), Qt::LeftButton, {}, QPoint(40, 10));
    QTest::mouseClick(barHost()->bar(), Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(navigator()->routes().size(), 2);
    QTRY_VERIFY(shown<BackgroundRecordPage>(navigator()));
    QCOMPARE(barHost()->shows(), RecordLooks::BarArea::nothing);

    // Ctrl+R on the home screen opens the running recording rather than starting another.
    navigator()->pop();
    QTRY_VERIFY(home()->isVisible());
    // The window is activated and a focus window awaited so that the Ctrl+R key press reaches
    // home.
    _app->activateWindow();
    QTRY_VERIFY(QGuiApplication::focusWindow());
    // With a take running, Ctrl+R opens its screen; the route count staying at two shows that no
    // second screen opened.
    QTest::keyClick(home(), Qt::Key_R, Qt::ControlModifier);
    QTRY_VERIFY(shown<BackgroundRecordPage>(navigator()));
    QCOMPARE(navigator()->routes().size(), 2);
    navigator()->pop();

    QTRY_VERIFY(barHost()->bar()->isVisible());
    // Stop on the bar keeps the take with no recording screen open.
    barHost()->bar()->stopButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(_library.files().size(), before + 1, 10000);
    QTRY_COMPARE(barHost()->shows(), RecordLooks::BarArea::nothing);
  }

  void cancelBeforeTheStartAsksNothing() {
    // The page is checked right after the click, without waiting, to catch the Starting state.
    // Pause and Stop are disabled then, and Cancel closes with no question and leaves nothing
    // staged.
    home()->recordButton()->click();
    BackgroundRecordPage* page = shown<BackgroundRecordPage>(navigator());
    QVERIFY(page);
    QCOMPARE(page->view()->stateText(), QStringLiteral("Starting…"));
    QVERIFY(!page->view()->pauseButton()->isEnabled());
    QVERIFY(!page->view()->stopButton()->isEnabled());
    page->view()->cancelButton()->click();
    QTRY_COMPARE(navigator()->routes().size(), 1);
    QVERIFY(_recording.idle());
    QTRY_COMPARE(stagedTakes(), QStringList());
  }

  // Tapping outside the question keeps the recording going; Discard throws the take away.
  void theQuestionAboutARunningRecording() {
    const qsizetype before = _library.files().size();
    BackgroundRecordPage* page = startRecording();
    page->view()->cancelButton()->click();
    // Cancel on a running take opens a popup route offering to keep recording, save or discard.
    QTRY_VERIFY(qobject_cast<PopupRoute*>(navigator()->currentRoute()));
    QVERIFY(dialogButton(navigator(), "Keep recording") && dialogButton(navigator(), "Save"));
    navigator()->currentRoute()->close();  // as a tap on the barrier does
    QTRY_VERIFY(page->isVisible());
    // Gives any delayed reaction to the closed question time to end the take, which must not
    // happen.
    QTest::qWait(300);
    QVERIFY(_recording.started());

    page->view()->cancelButton()->click();
    QTRY_VERIFY(dialogButton(navigator(), "Discard"));
    // Discard ends the take, clears staging and adds nothing to the library.
    dialogButton(navigator(), "Discard")->click();
    QTRY_COMPARE(navigator()->routes().size(), 1);
    QVERIFY(_recording.idle());
    QTRY_COMPARE(stagedTakes(), QStringList());
    QCOMPARE(_library.files().size(), before);
  }

  // A take the recordings folder refuses is said to wait, stays whole in the staging folder,
  // and goes in under its own name with the next take the folder takes, never called cut
  // short.
  void aTakeTheFolderRefusesWaitsForIt() {
    const QString folder = _library.folderPath();
    // The folder must exist before its write access can be taken away.
    QVERIFY(QDir().mkpath(folder));
    const qsizetype before = _library.files().size();
    MicFeed feed(_speech);
    QVERIFY(setUnwritable(folder, true));
    // Gives write access back if the test fails before the guard is dismissed; on the normal path
    // access is restored directly.
    auto writable = qScopeGuard([folder] { setUnwritable(folder, false); });
    BackgroundRecordPage* page = startRecording();
    QTest::qWait(1200);
    page->view()->stopButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(NotificationBar::currentText().value_or(QString()).startsWith("Could not keep"), 10000);
    writable.dismiss();
    QVERIFY(setUnwritable(folder, false));
    const QString said = *NotificationBar::currentText();
    // Either system error text is accepted; the rest of the message is fixed.
    QVERIFY2(said == "Could not keep the recording: Operation not permitted. It is safe and will be kept when the "
                     "folder can be written." ||
                 said == "Could not keep the recording: Permission denied. It is safe and will be kept when the "
                         "folder can be written.",
             qPrintable(said));
    // The refused take waits whole as exactly one .m4a in staging, and the library count is
    // unchanged.
    QCOMPARE(stagedTakes().filter(QRegularExpression("\\.m4a$")).size(), 1);
    QCOMPARE(_library.files().size(), before);
    QTRY_VERIFY(!_recording.saving().value());

    // Once the folder is writable, this second take brings the waiting one in too, so the count
    // rises by two. A single notice both starts with the new take's Recorded text and mentions the
    // waiting take.
    page = startRecording();
    QTest::qWait(1200);
    page->view()->stopButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(_library.files().size(), before + 2, 10000);
    QTRY_VERIFY(NotificationBar::currentText().value_or(QString()).contains("Kept the recording that waited"));
    QVERIFY2(NotificationBar::currentText()->startsWith("Recorded: Recording "), qPrintable(*NotificationBar::currentText()));
    QCOMPARE(stagedTakes(), QStringList());
  }

  // A failed start shows its message alone: no clock, no buttons.
  void aFailureShowsOnlyItsMessage() {
    // A RecordView is shown on its own, with no app, in a failed state carrying the no-microphone
    // error; only that message may show, with Stop and Cancel hidden.
    RecordView view({});
    view.resize(900, 600);
    view.setState({ActiveRecording::kNoMicrophone, false, false});
    view.show();
    QCOMPARE(view.errorText(), ActiveRecording::kNoMicrophone);
    QVERIFY(!view.stopButton()->isVisible());
    QVERIFY(!view.cancelButton()->isVisible());
    snap(&view, "failed");
  }

  // A microphone that goes away mid-take ends it by itself: the screen closes as after Stop
  // (no "Starting…" left behind), what was heard is in the library, and the user is told why.
  // The server's microphone is unplugged, then put back as it was.
  void aMicrophoneThatGoesAwayEndsTheTakeAndSaysWhy() {
    // Reads `pactl list short modules`, whose tab-separated lines hold index, module name and
    // arguments. The line whose arguments define the virtual source is kept: its index for
    // unloading, its arguments for loading it back. The trailing space in the match stops a longer
    // source name that starts the same way from matching.
    QString module;
    QStringList arguments;
    const QString modules = QString::fromUtf8(awaitTask(ChildProcess::run("pactl", {"list", "short", "modules"})).output);
    for (const QString& line : modules.split('\n')) {
      const QStringList columns = line.split('\t');
      if (columns.size() >= 3 && columns.at(2).contains("source_name=kelvo_mic ")) {
        module = columns.at(0);
        arguments = columns.at(2).split(' ', Qt::SkipEmptyParts);
      }
    }
    QVERIFY2(!module.isEmpty(), qPrintable(modules));
    const qsizetype before = _library.files().size();
    MicFeed feed(_speech);
    BackgroundRecordPage* page = startRecording();
    // The QPointer becomes null if the page is deleted, so the later check accepts a page that is
    // either hidden or gone.
    QPointer<BackgroundRecordPage> watched(page);
    // Audio is heard for 1.5 seconds before the unplug, so the kept file can hold more than 44100
    // samples.
    QTest::qWait(1500);
    QVERIFY(awaitTask(ChildProcess::run("pactl", {"unload-module", module})).succeeded());
    // Whether the test passes or fails, the guard reloads the remap-source module with the same
    // arguments and makes it the default source again, so later tests find the microphone as
    // before.
    const auto putBack = qScopeGuard([arguments] {
      awaitTask(ChildProcess::run("pactl", QStringList{"load-module", "module-remap-source"} + arguments));
      awaitTask(ChildProcess::run("pactl", {"set-default-source", "kelvo_mic"}));
    });

    // The take ends without Stop. The lost-microphone notice, the home screen and an idle
    // recording show it ended as after Stop, and what was heard is kept.
    QTRY_COMPARE_WITH_TIMEOUT(NotificationBar::currentText().value_or(QString()), ActiveRecording::kMicrophoneLost,
                              10000);
    QTRY_VERIFY(home()->isVisible());
    QVERIFY(!watched || !watched->isVisible());
    QVERIFY(_recording.idle());
    QCOMPARE(_library.files().size(), before + 1);
    QVERIFY(decodeWithFfmpeg(_library.files().first()).size() > 44100);
    QCOMPARE(stagedTakes(), QStringList());
  }

  void backWithTheBoxClearedKeepsTheFile() {
    const qsizetype before = _library.files().size();
    BackgroundRecordPage* page = startRecording();
    // Clearing the box turns off the shared keepWhenAway setting, which cleanup turns back on.
    // With it off, Back stops and keeps the take instead of leaving it running under the bar.
    page->view()->keepBox()->click();
    QVERIFY(!ActiveRecording::keepWhenAway().value());
    QTest::qWait(1000);
    page->appBar()->navButtons()->backButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(_library.files().size(), before + 1, 10000);
    QTRY_VERIFY(NotificationBar::currentText().value_or(QString()).startsWith("Recorded: "));
    QVERIFY(_recording.idle());
  }
};

QTEST_MAIN(RecordingScreensTest)
#include "recording_screens_test.moc"
