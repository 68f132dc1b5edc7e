#include "platform/audio/audio_test_support.h"

#include "app/app_entry.h"
#include "app/closing_guard.h"
#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "host/host_window.h"
#include "platform/standard_folders.h"
#include "sound_recorder/active_recording.h"
#include "sound_recorder/recording_place.h"
#include "support/media_fixtures.h"
#include "support/shown_buttons.h"
#include "ui/dialogs/kelvo_dialog_frame.h"
#include "ui/kit/kelvo_clamped_text.h"
#include "ui/kit/kelvo_fab.h"
#include "ui/kit/motion.h"
#include "ui/navigator/navigator.h"
#include "ui/navigator/overlay.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <csignal>
#include <memory>

#include <unistd.h>

using namespace audiotest;
using std::chrono::milliseconds;

namespace {
// Everything in the staging folder: takes and their locks.
QStringList staged() {
  const QString staging = RecordingPlace::stagingFolder(StandardFolders::instance(), "recording");
  return QDir(staging).entryList(QDir::Files | QDir::Hidden);
}

QString dialogTitle(QWidget* inside) {
  auto* frame = inside->findChild<KelvoDialogFrame*>();
  return frame && frame->titleText() ? frame->titleText()->text() : QString();
}

double decodedSeconds(const QString& path) { return decodeWithFfmpeg(path).size() / 44100.0; }
}  // namespace

// How a take ends when the program is asked to end while it records (the main window's close,
// Ctrl+Q, SIGTERM, SIGINT, a request to quit) and when the disk fills under it. The whole
// program runs in its main window here, recording from the private audio server's virtual
// microphone.
class TakeEndingsTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;
  QString _sound;
  std::unique_ptr<HostWindow> _window;
  ActiveRecording& _recording = ActiveRecording::instance();
  RecordingsLibrary& _library = RecordingsLibrary::instance();

  Navigator* navigator() const { return KelvoSuiteSoundRecorderApp::navigator(); }
  QPushButton* dialogButton(const QString& label) const { return ::dialogButton(navigator(), label); }

  void startRecording() {
    navigator()->findChild<RecordingsPage*>()->recordButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(_recording.started(), 12000);
    QTest::qWait(1500);
  }

private slots:
  void initTestCase() {
    REQUIRE_PULSE_SERVER();
    Motion::setEnabled(false);
    // Noise keeps the encoder busy at its full rate, so a small disk fills at a known pace.
    _sound = _folder.filePath("noise.wav");
    QVERIFY(MediaFixtures::ffmpeg({"-f", "lavfi", "-i", "anoisesrc=color=pink:amplitude=0.3:duration=20", "-ar",
                                   "44100", "-ac", "1"},
                                  _sound));
  }

  void init() {
    _window = std::make_unique<HostWindow>(startApplication({}));
    _window->resize(900, 700);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QTRY_VERIFY(!_library.loading());
  }

  void cleanup() {
    if (!_recording.idle()) awaitTask(_recording.cancel());
    QTRY_VERIFY(!_recording.saving().value());
    _window.reset();
    QTRY_VERIFY(!_recording.pageOpen().value());
  }

  void closingWhileIdleClosesAtOnce() {
    QVERIFY(_window->close());
    QVERIFY(!_window->isVisible());
  }

  // The close button and Ctrl+Q ask first. "Stop and keep" keeps the take whole, recorded up
  // to the answer, as Stop does; "Discard" throws it away; Escape and "Keep recording" go on
  // recording. Whatever the answer, nothing is left in the staging folder.
  void closingWhileRecordingAsksFirst_data() {
    QTest::addColumn<bool>("ctrlQ");
    QTest::addColumn<QString>("answer");
    QTest::addRow("close button, stop and keep") << false << ClosingGuard::kKeep;
    QTest::addRow("Ctrl+Q, discard") << true << ClosingGuard::kDiscard;
    QTest::addRow("close button, keep recording") << false << ClosingGuard::kKeepRecording;
    QTest::addRow("Ctrl+Q, Escape") << true << QString();
  }
  void closingWhileRecordingAsksFirst() {
    QFETCH(bool, ctrlQ);
    QFETCH(QString, answer);
    const qsizetype before = _library.files().size();
    MicFeed feed(_sound);
    startRecording();
    if (ctrlQ) {
      _window->activateWindow();
      QTRY_VERIFY(_window->isActiveWindow());
      QTest::keyClick(_window.get(), Qt::Key_Q, Qt::ControlModifier);
    } else {
      QVERIFY(!_window->close());
    }
    QTRY_VERIFY(dialogButton(ClosingGuard::kKeep));
    QCOMPARE(dialogTitle(navigator()->overlay()), ClosingGuard::kQuestion);
    QVERIFY(dialogButton(ClosingGuard::kDiscard) && dialogButton(ClosingGuard::kKeepRecording));
    QVERIFY(_window->isVisible());
    QTest::qWait(500);  // the take goes on while the question waits
    const milliseconds recorded = _recording.elapsed().value();
    if (answer.isEmpty()) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
      dialogButton(answer)->click();
    }

    if (answer.isEmpty() || answer == ClosingGuard::kKeepRecording) {
      QTRY_VERIFY(!dialogButton(ClosingGuard::kKeep));
      QTest::qWait(300);
      QVERIFY(_window->isVisible());
      QVERIFY(_recording.started());
      QCOMPARE(_library.files().size(), before);
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!_window->isVisible(), 10000);
    QVERIFY(_recording.idle());
    QVERIFY(!_recording.saving().value());
    QCOMPARE(staged(), QStringList());
    if (answer == ClosingGuard::kDiscard) {
      QCOMPARE(_library.files().size(), before);
      return;
    }
    QCOMPARE(_library.files().size(), before + 1);
    const double kept = decodedSeconds(_library.files().first());
    const double shown = recorded.count() / 1000.0;
    QVERIFY2(kept >= shown && kept <= shown + 2.0, qPrintable(QString("kept %1 s, the clock showed %2 s").arg(kept).arg(shown)));
  }

  // SIGTERM, SIGINT and a request to quit (what the session's end sends) ask nothing: the take
  // is kept whole, as Stop keeps it, and then the program ends.
  void endRequestsKeepTheTakeWithoutAsking_data() {
    QTest::addColumn<int>("signalNumber");  // 0: a request to quit
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGINT") << SIGINT;
    QTest::addRow("quit") << 0;
  }
  void endRequestsKeepTheTakeWithoutAsking() {
    QFETCH(int, signalNumber);
    const qsizetype before = _library.files().size();
    MicFeed feed(_sound);
    startRecording();
    const milliseconds recorded = _recording.elapsed().value();
    if (signalNumber != 0) {
      QCOMPARE(::kill(::getpid(), signalNumber), 0);
    } else {
      QEvent quit(QEvent::Quit);
      QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    }
    bool asked = false;
    QTRY_VERIFY_WITH_TIMEOUT((asked = asked || dialogButton(ClosingGuard::kKeep), !_window->isVisible()), 10000);
    QVERIFY(!asked);
    QVERIFY(_recording.idle());
    QCOMPARE(staged(), QStringList());
    QCOMPARE(_library.files().size(), before + 1);
    const double kept = decodedSeconds(_library.files().first());
    QVERIFY2(kept >= recorded.count() / 1000.0, qPrintable(QString("kept %1 s of %2 ms").arg(kept).arg(recorded.count())));
  }

  // A disk that fills ends the take by itself: what reached the disk is kept, the user is told
  // why, and the log gives the system's own words. The program's folders lie on a 64 KiB disk
  // of their own, in a mount namespace of the recording process.
  void aFullDiskEndsTheTakeAndKeepsWhatWasRecorded() {
    if (QProcess::execute("unshare", {"-Urm", "true"}) != 0) QSKIP("this system gives no private mount namespace");
    QTemporaryDir home;
    const QString data = home.filePath("data");
    const QString copy = home.filePath("kept.m4a");
    QVERIFY(QDir().mkpath(data));
    MicFeed feed(_sound);
    QProcess recorder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", data);
    recorder.setProcessEnvironment(environment);
    recorder.start("unshare", {"-Urm", "sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$1\" && exec \"$2\" \"$3\"", "sh",
                               data, RECORD_UNTIL_THE_DISK_FILLS, copy});
    QVERIFY(recorder.waitForFinished(30000));
    const QByteArray log = recorder.readAllStandardError();
    QCOMPARE(recorder.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(recorder.readAllStandardOutput()).trimmed(), ActiveRecording::kDiskFull);
    QVERIFY2(log.contains("recording interrupted: ") && log.contains("No space left on device"), log.constData());
    QVERIFY2(!log.contains("Unknown error"), log.constData());
    const double kept = decodedSeconds(copy);
    QVERIFY2(kept > 1.5, qPrintable(QString::number(kept)));
  }
};

QTEST_MAIN(TakeEndingsTest)
#include "take_endings_test.moc"
