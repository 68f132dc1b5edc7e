/*
 * Exercises MicrophoneRecorder end to end against the private PulseAudio server. A MicFeed plays a
 * generated tone or synthesized speech into the virtual microphone while a recorder writes a file.
 * The file is then checked with ffprobe and decoded with ffmpeg for its codec, rate, length,
 * loudness and pitch. Other tests drive the level signal, stop and cancel at each stage, failing
 * starts, a device that hangs or vanishes, and a recording process killed outright. initTestCase
 * must run first, because it writes the shared tone and speech files into the temporary folder.
 */
#include "audio_test_support.h"

#include "platform/audio/audio_error.h"
#include "platform/audio/capture_worker.h"
#include "platform/audio/microphone_recorder.h"

#include <QElapsedTimer>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace audiotest;

// Every test here records from the private server's virtual microphone; what it hears is
// played into the sink "micfeed" by paplay. The tests run one after another, so no two
// feeds ever mix.
class MicrophoneRecorderTest : public QObject {
  Q_OBJECT
private:
  // Every file the tests write goes here and is removed with the test object, so names only need
  // to differ within one run.
  QTemporaryDir _folder;
  QString _tone;    // 6 s of 1 kHz at -6 dBFS
  QString _speech;  // espeak-ng

  // Records `seconds` of what the feed plays, with an optional pause in the middle.
  QString record(RecordConfig config, const QString& name, int recordMs, int pauseMs = 0) {
    // Splits recordMs into two halves around the pause: recordMs 2000 with pauseMs 1500 should
    // give about 2 s in the file while about 3.5 s pass. Each step is awaited, so start has
    // resolved before any pause and resume has resolved before the second half.
    MicrophoneRecorder recorder;
    const QString path = _folder.filePath(name);
    awaitTask(recorder.start(path, config));
    if (pauseMs > 0) {
      QTest::qWait(recordMs / 2);
      awaitTask(recorder.pause());
      QTest::qWait(pauseMs);
      awaitTask(recorder.resume());
      QTest::qWait(recordMs / 2);
    } else {
      QTest::qWait(recordMs);
    }
    // A stop that yields nothing becomes an empty string, which the callers' path and probe checks
    // then catch.
    const std::optional<QString> stopped = awaitTask(recorder.stop());
    return stopped.value_or(QString());
  }

private slots:
  void initTestCase() {
    // A skip here skips every test in the class, since all of them record from the private server.
    REQUIRE_PULSE_SERVER();
    _tone = _folder.filePath("tone.wav");
    // Six seconds outlasts every recording fed from it (the pausing run takes about 3.5 s), so the
    // feed is still playing when each stop comes.
    writeToneWav(_tone, 1000, 6.0, -6.0);
    _speech = _folder.filePath("speech.wav");
    QVERIFY(awaitTask(ChildProcess::run("espeak-ng", {"-w", _speech, "Kelvo records what it hears"})).succeeded());
  }

  void theVirtualMicrophoneIsThere() {
    MicrophoneRecorder recorder;
    QVERIFY(awaitTask(recorder.hasPermission()));
  }

  void levelFollowsTheInput() {
    MicrophoneRecorder recorder;
    QSignalSpy levels(&recorder, &MicrophoneRecorder::levelChanged);
    MicFeed feed(_tone);
    awaitTask(recorder.start(_folder.filePath("level.m4a"), RecordConfig::aacLc()));
    // Right after start resolves, before any reading, the level reads -60.
    QCOMPARE(recorder.currentLevel(), -60.0);
    // Eight readings give the meter time to settle on the tone. The last must match the tone's -6
    // dBFS within 1 dB, and currentLevel must equal the last signalled value.
    QTRY_VERIFY_WITH_TIMEOUT(levels.count() >= 8, 3000);
    const double reading = levels.last().at(0).toDouble();
    QVERIFY2(std::abs(reading + 6.0) < 1.0, qPrintable(QString::number(reading)));
    QCOMPARE(recorder.currentLevel(), reading);
    awaitTask(recorder.stop());
  }

  void readingsComeEvery120Ms() {
    MicrophoneRecorder recorder;
    QSignalSpy levels(&recorder, &MicrophoneRecorder::levelChanged);
    awaitTask(recorder.start(_folder.filePath("ticks.m4a"), RecordConfig::aacLc()));
    QTest::qWait(1250);
    awaitTask(recorder.stop());
    // No feed plays here, so readings come in silence too. At one every 120 ms, 1250 ms gives
    // about 10 (1250 / 120 ≈ 10.4), and 8 to 11 allows for a late first reading and timer jitter.
    QVERIFY2(levels.count() >= 8 && levels.count() <= 11, qPrintable(QString::number(levels.count())));
  }

  void speechReachesAnM4a() {
    MicFeed feed(_speech);
    const QString path = record(RecordConfig::aacLc(), "speech.m4a", 3000);
    QCOMPARE(path, _folder.filePath("speech.m4a"));
    const auto probe = probeWithFfprobe(path);
    QVERIFY(probe);
    QCOMPARE(probe->codec, QString("aac"));
    QCOMPARE(probe->profile, QString("LC"));
    QCOMPARE(probe->sampleRate, 44100);
    QCOMPARE(probe->channels, 1);
    const QVector<qint16> heard = decodeWithFfmpeg(path);
    // A peak above -20 dBFS and more than a second above the -40 dBFS threshold show the speech
    // itself was captured, not just silence.
    QVERIFY2(peakDb(heard) > -20, qPrintable(QString::number(peakDb(heard))));
    const auto [from, to] = soundSpan(heard, 44100);
    QVERIFY2((to - from) / 44100.0 > 1.0, "the speech is missing");
  }

  void wavConfigurationWrites16kMono() {
    MicFeed feed(_tone);
    const QString path = record(RecordConfig::wav16k(), "test.wav", 1500);
    const auto probe = probeWithFfprobe(path);
    QVERIFY(probe);
    QCOMPARE(probe->codec, QString("pcm_s16le"));
    QCOMPARE(probe->sampleRate, 16000);
    QCOMPARE(probe->channels, 1);
    // 1500 ms of recording must give 1.5 s within 0.3 s.
    QVERIFY2(std::abs(probe->duration - 1.5) < 0.3, qPrintable(QString::number(probe->duration)));
    const QVector<qint16> heard = decodeWithFfmpeg(path, 16000);
    const auto [from, to] = soundSpan(heard, 16000);
    // Frequency is counted only inside the sounding span, so silence at either end does not skew
    // the zero crossings. 1 kHz within 5 Hz shows the 16 kHz rate kept the pitch.
    QVERIFY(std::abs(toneFrequency(heard, 16000, from, to) - 1000) < 5);
  }

  void pausedTimeIsNotInTheFile() {
    MicFeed feed(_tone);
    const QString path = record(RecordConfig::aacLc(), "paused.m4a", 2000, 1500);
    const auto probe = probeWithFfprobe(path);
    QVERIFY(probe);
    // The run is 1 s, a 1.5 s pause, then 1 s; a file of about 2 s shows the paused time left
    // nothing behind.
    QVERIFY2(std::abs(probe->duration - 2.0) < 0.35, qPrintable(QString::number(probe->duration)));
  }

  void cancelLeavesNoFile() {
    MicrophoneRecorder recorder;
    const QString path = _folder.filePath("cancelled.m4a");
    awaitTask(recorder.start(path, RecordConfig::aacLc()));
    QTest::qWait(1200);
    // The file already exists while recording, and cancel deletes it; a later stop has no
    // recording left to end.
    QVERIFY(QFile::exists(path));
    awaitTask(recorder.cancel());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(awaitTask(recorder.stop()), std::nullopt);
  }

  void stopGivesThePathOnce() {
    MicrophoneRecorder recorder;
    const QString path = _folder.filePath("twice.m4a");
    awaitTask(recorder.start(path, RecordConfig::aacLc()));
    QTest::qWait(300);
    QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>(path));
    QCOMPARE(awaitTask(recorder.stop()), std::nullopt);
    // The second stop yields nothing. A cancel after a stop keeps the file, and this recorder
    // cannot start again on the same path.
    awaitTask(recorder.cancel());  // after a stop: the file stays
    QVERIFY(QFile::exists(path));
    QVERIFY_THROWS_EXCEPTION(AudioError, awaitTask(recorder.start(path, RecordConfig::aacLc())));
  }

  // Stop and cancel may come while the device is still opening.
  void stopOrCancelWhileStarting_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addRow("stop ends the recording once it has begun") << false;
    QTest::addRow("cancel leaves no file") << true;
  }
  void stopOrCancelWhileStarting() {
    QFETCH(bool, cancel);
    MicFeed feed(_tone);
    MicrophoneRecorder recorder;
    const QString path = _folder.filePath(cancel ? "cancelled while starting.m4a" : "stopped while starting.m4a");
    QCoro::Task<> starting = recorder.start(path, RecordConfig::aacLc());
    // start is deliberately not awaited; not being ready shows the device is still opening when
    // stop or cancel is issued.
    QVERIFY(!starting.isReady());
    if (cancel) {
      awaitTask(recorder.cancel());
    } else {
      QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>(path));
    }
    // Awaiting the start afterwards must not throw, whichever way the recording was ended.
    awaitTask(std::move(starting));
    QVERIFY(!recorder.isRecording());
    QCOMPARE(QFile::exists(path), !cancel);
    if (!cancel) QVERIFY(probeWithFfprobe(path));
    // The end was claimed once: nothing is left to stop or cancel.
    QCOMPARE(awaitTask(recorder.stop()), std::nullopt);
    awaitTask(recorder.cancel());
    QCOMPARE(QFile::exists(path), !cancel);
  }

  // A device that hangs while it opens (the private server held still) must not hold the
  // window: release() comes back while the device still hangs, and the recorder's thread
  // ends on its own once the device lets go.
  void releaseDoesNotWaitForAHungDevice() {
    // The 20 s guard exceeds the test's own waits (0.3 s plus up to 15 s), so the test resumes the
    // server before the guard does.
    PulseServerPause pause(20);
    QVERIFY(pause.holding());
    auto recorder = std::make_unique<MicrophoneRecorder>();
    QCoro::Task<> starting = recorder->start(_folder.filePath("hung.m4a"), RecordConfig::aacLc());
    QTest::qWait(300);  // the recorder's thread is opening the device by now
    QVERIFY(threadNamed("microphone"));
    // Destroying the recorder releases it. The server must still be stopped afterwards, showing
    // the destructor returned without waiting for the hung open.
    recorder.reset();
    QVERIFY2(pause.serverStopped(), "release() waited for the device");
    pause.resume();
    awaitTask(std::move(starting));
    // Once the server goes on, the open finishes and the thread named "microphone" must end by
    // itself within 15 s.
    QTRY_VERIFY_WITH_TIMEOUT(!threadNamed("microphone"), 15000);
  }

  void startFailsClearly_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("sampleRate");
    QTest::addRow("folder is a file") << "a-file/take.m4a" << 44100;
    QTest::addRow("missing folder") << "nowhere/take.m4a" << 44100;
    QTest::addRow("impossible rate") << "rate.m4a" << 0;
    QTest::addRow("a rate the encoder refuses") << "refused rate.m4a" << 12345;
  }
  void startFailsClearly() {
    QFETCH(QString, relative);
    QFETCH(int, sampleRate);
    // a-file is made for every row, so in the "folder is a file" row the target's parent is a
    // plain file; the other rows ignore it.
    QFile blocker(_folder.filePath("a-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordConfig config;
    config.sampleRate = sampleRate;
    MicrophoneRecorder recorder;
    const QString path = _folder.filePath(relative);
    QVERIFY_THROWS_EXCEPTION(AudioError, awaitTask(recorder.start(path, config)));
    // A failed start leaves no file, no recording, and nothing for stop to return.
    QVERIFY(!QFile::exists(path));
    QVERIFY(!recorder.isRecording());
    QCOMPARE(awaitTask(recorder.stop()), std::nullopt);
  }

  void oddFileNamesAreRecorded() {
    MicrophoneRecorder recorder;
    // The name carries quotes, a command substitution, a colon, non-ASCII letters and an emoji.
    // The file must appear under exactly that path, and no "pwned" file may appear, so the
    // substitution was never run.
    const QString path = _folder.filePath("it's \"$(touch pwned)\" Grüße: 🎙.m4a");
    awaitTask(recorder.start(path, RecordConfig::aacLc()));
    QTest::qWait(300);
    QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>(path));
    QVERIFY(probeWithFfprobe(path));
    QVERIFY(!QFile::exists(_folder.filePath("pwned")));
  }

  // A microphone of its own, so its removal disturbs no other test.
  void aVanishingDeviceEndsTheRecordingWithWhatWasCaptured() {
    // The remap source listens to the monitor of micfeed; pactl prints the new module's index,
    // which is used later to unload it.
    const ChildResult loaded = awaitTask(ChildProcess::run(
        "pactl", {"load-module", "module-remap-source", "source_name=kelvo_spare_mic", "master=micfeed.monitor",
                  "source_properties=device.description=KelvoSpareMic"}));
    QVERIFY(loaded.succeeded());
    const QString module = QString::fromUtf8(loaded.output).trimmed();
    QAudioDevice spare;
    // Polls Qt's input list until the new source shows up under its description.
    QTRY_VERIFY([&] {
      for (const QAudioDevice& input : QMediaDevices::audioInputs())
        if (input.description() == "KelvoSpareMic") spare = input;
      return !spare.isNull();
    }());
    auto meter = std::make_shared<LevelMeter>();
    const QString path = _folder.filePath("vanishing.m4a");
    // A CaptureWorker is built directly on the spare device with its own LevelMeter; begin and end
    // return an empty string on success.
    CaptureWorker worker(spare, RecordConfig::aacLc(), path, meter);
    QSignalSpy interrupted(&worker, &CaptureWorker::interrupted);
    QCOMPARE(worker.begin(), QString());
    QTest::qWait(1500);
    // Unloading the module removes the device about 1.5 s in. interrupted must fire exactly once,
    // end must still succeed, and the file must keep more than the second captured before the
    // removal.
    QVERIFY(awaitTask(ChildProcess::run("pactl", {"unload-module", module})).succeeded());
    QTRY_COMPARE_WITH_TIMEOUT(interrupted.count(), 1, 5000);
    QCOMPARE(worker.end(), QString());
    const auto probe = probeWithFfprobe(path);
    QVERIFY(probe);
    QVERIFY2(probe->duration > 1.0, qPrintable(QString::number(probe->duration)));
  }

  // The program dies mid-recording: the file plays and lacks at most the last second.
  void aKilledRecordingKeepsAllButTheLastSecond() {
    MicFeed feed(_tone);
    const QString path = _folder.filePath("killed.m4a");
    QProcess recorder;
    // The helper prints "recording" on its first level reading, so the clock starts where the
    // file's timeline does. If the helper exits first, the line check fails and shows its error
    // output.
    recorder.start(RECORD_UNTIL_KILLED, {path});
    QVERIFY(recorder.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.canReadLine() || recorder.state() != QProcess::Running, 10000);
    QVERIFY2(recorder.readLine().startsWith("recording"), recorder.readAllStandardError().constData());
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(3600);
    recorder.kill();  // SIGKILL: no chance to finish the file
    const double ran = clock.elapsed() / 1000.0;
    QVERIFY(recorder.waitForFinished(5000));
    QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);
    const auto probe = probeWithFfprobe(path);
    QVERIFY(probe);
    QCOMPARE(probe->codec, QString("aac"));
    const QVector<qint16> heard = decodeWithFfmpeg(path);
    const double kept = heard.size() / 44100.0;
    // With ran near 3.6 s, kept must lie in [2.6, 3.7]: at most one second lost, and no more than
    // 0.1 s beyond the run.
    QVERIFY2(kept >= ran - 1.0 && kept <= ran + 0.1,
             qPrintable(QString("kept %1 s of %2 s").arg(kept).arg(ran)));
    // The peak over the second half shows the kept audio is the -6 dBFS tone, not silence padding.
    QVERIFY(std::abs(peakDb(heard, heard.size() / 2) + 6) < 1.0);
  }
};

QTEST_GUILESS_MAIN(MicrophoneRecorderTest)
#include "microphone_recorder_test.moc"
