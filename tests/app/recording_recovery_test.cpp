/*
 * Runs a separate recording program, lets it record a tone fed in as the microphone, and kills it
 * with SIGKILL part way through. A first application start while it still records must leave its
 * take in the staging folder and add nothing to the library. After the kill, a second start must
 * move the take into the library under its clock name, say so in the notification bar, empty the
 * staging folder, and keep about as much sound as was recorded.
 */
#include "platform/audio/audio_test_support.h"

#include "app/app_entry.h"
#include "app/kelvo_suite_sound_recorder_app.h"
#include "app/recordings_library.h"
#include "app/start_up_recovery.h"
#include "platform/standard_folders.h"
#include "sound_recorder/recording_place.h"
#include "sound_recorder/take_recovery.h"
#include "ui/kit/motion.h"
#include "ui/notification/notification_bar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace audiotest;

// The path from a crash to the library: a recording program killed with SIGKILL, then the
// program's start-up, which finds the take and keeps it. While the recording program lives,
// its take is left alone.
class RecordingRecoveryTest : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() {
    REQUIRE_PULSE_SERVER();
    Motion::setEnabled(false);
  }

  void aKilledTakeIsRecoveredAtTheNextStartAndALiveOneIsLeftAlone() {
    QTemporaryDir folder;
    const QString toneFile = folder.filePath("tone.wav");
    writeToneWav(toneFile, 1000, 8.0, -6.0);
    MicFeed feed(toneFile);

    QProcess recorder;
    recorder.start(RECORD_TAKE_UNTIL_KILLED, {});
    QVERIFY(recorder.waitForStarted(5000));
    // Waits for the program's first output line, or for it to stop early, whose error output then
    // explains the failure.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.canReadLine() || recorder.state() != QProcess::Running, 15000);
    QVERIFY2(recorder.readLine().startsWith("recording"), recorder.readAllStandardError().constData());
    QElapsedTimer clock;
    // Timed from the moment recording is reported, so ran measures how long the take could hold
    // sound.
    clock.start();

    // A start while the other program still records: its take stays where it is.
    std::unique_ptr<QWidget> first(startApplication({}));
    RecordingsLibrary& library = RecordingsLibrary::instance();
    awaitTask(recoverCutShortTakes(KelvoSuiteSoundRecorderApp::navigator(), library));
    const QString staging = RecordingPlace::stagingFolder(StandardFolders::instance(), "recording");
    // Exactly one take in staging, with an empty library, shows the live take was left in place.
    const QStringList takes = QDir(staging).entryList({"audio_*.m4a"}, QDir::Files);
    QCOMPARE(takes.size(), 1);
    awaitTask(library.read());
    QCOMPARE(library.files(), QStringList());

    // Lets the take run for about 3.6 seconds in all.
    QTest::qWait(3600 - int(clock.elapsed()));
    recorder.kill();  // SIGKILL: the file is never finished
    const double ran = clock.elapsed() / 1000.0;
    QVERIFY(recorder.waitForFinished(5000));
    QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);
    first.reset();

    // The next start.
    std::unique_ptr<QWidget> second(startApplication({}));
    second->resize(800, 600);
    second->show();
    // The expected name comes from the start time read from the take's file name.
    const QString name = RecordingPlace::clockName(*TakeRecovery::startOf(takes.first()));
    QTRY_COMPARE_WITH_TIMEOUT(NotificationBar::currentText().value_or(QString()),
                              "Recovered a recording that was cut short: " + name, 15000);
    QTRY_COMPARE(library.files().size(), 1);
    QCOMPARE(RecordingsLibrary::nameOf(library.files().first()), name);
    QCOMPARE(QDir(staging).entryList(QDir::Files), QStringList());

    const QVector<qint16> heard = decodeWithFfmpeg(library.files().first());
    const double kept = heard.size() / 44100.0;
    // Samples are counted at 44100 a second; a take killed after 3.6 s must keep between 2.6 and
    // 3.9 s.
    QVERIFY2(kept >= ran - 1.0 && kept <= ran + 0.3, qPrintable(QString("kept %1 s of %2 s").arg(kept).arg(ran)));
    QVERIFY(std::abs(peakDb(heard, heard.size() / 2) + 6) < 1.5);
  }
};

QTEST_MAIN(RecordingRecoveryTest)
#include "recording_recovery_test.moc"
