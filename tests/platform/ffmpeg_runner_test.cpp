/*
 * Runs FfmpegRunner against a real ffmpeg. Runs must keep their return code and whole log,
 * cancelAll must end concurrent runs, and a program missing from PATH must be a failed run rather
 * than an exception. probe must report the duration and the streams in file order, and unreadable
 * input must throw MediaProbeError. initTestCase makes the fixtures every test reads: a stereo
 * 22050 Hz WAV with an awkward name, a video with 16 kHz sound, and a text file.
 */
#include "ffmpeg/test_sounds.h"
#include "base/debug_log.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"

#include <QTemporaryDir>
#include <QtTest>

// The declaration lets QList<StreamInfo> serve as a data column. The operator== below compares
// only type and sampleRate, and QTEST uses it on the streams column.
Q_DECLARE_METATYPE(QList<StreamInfo>)

bool operator==(const StreamInfo& a, const StreamInfo& b) { return a.type == b.type && a.sampleRate == b.sampleRate; }

class FfmpegRunnerTest : public QObject {
  Q_OBJECT
private:
  QTemporaryDir _folder;

private slots:
  void initTestCase() {
    // The name, with its colon, quote, command substitution and ü, checks that probe passes the
    // path through unchanged.
    QVERIFY(TestSounds::runFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=22050:duration=1", "-ac", "2", "-c:a",
                                "pcm_s16le", _folder.filePath("take:1 it's $(x) ü.wav")}));
    QVERIFY(TestSounds::video(_folder.filePath("film.mp4"), 16000));
    QFile text(_folder.filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("words\n");
  }

  void keepsTheReturnCodeAndTheWholeLog_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QStringList>("logHas");
    // "-f null -" throws the output away, so only the log matters. It must hold both the banner
    // and the final summary, showing the whole error stream is kept.
    QTest::addRow("a run that works") << QStringList{"-f", "lavfi", "-i", "sine=duration=0.2", "-f", "null", "-"}
                                      << true
                                      << QStringList{"ffmpeg version", "Input #0",
                                                     "video:0kB audio:"};  // from the banner to the final summary
    QTest::addRow("an unknown option") << QStringList{"-no-such-option"} << false << QStringList{"no-such-option"};
    QTest::addRow("an input that is not there")
        << QStringList{"-i", "/no/such/file.wav", "-f", "null", "-"} << false << QStringList{"/no/such/file.wav"};
  }
  void keepsTheReturnCodeAndTheWholeLog() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, succeeded);
    QFETCH(QStringList, logHas);
    FfmpegRunner runner;
    const FfmpegRun run = awaitTask(runner.run(arguments));
    QCOMPARE(run.succeeded(), succeeded);
    // In every row succeeded() agrees with a zero return code, and a run that ends on its own is
    // never marked cancelled.
    QCOMPARE(run.returnCode == 0, succeeded);
    QVERIFY(!run.cancelled);
    for (const QString& text : logHas) QVERIFY2(run.log.contains(text), qPrintable(run.log));
  }

  void cancelAllEndsEveryRun() {
    FfmpegRunner runner;
    // Endless inputs keep both runs going until they are cancelled. A count of 2 right after the
    // unawaited run() calls shows runs are counted from the call.
    TestSounds::EndlessWav first(_folder.filePath("first.wav"));
    TestSounds::EndlessWav second(_folder.filePath("second.wav"));
    QVERIFY(first.ready() && second.ready());
    QCoro::Task<FfmpegRun> a = runner.run({"-i", _folder.filePath("first.wav"), "-f", "null", "-"});
    QCoro::Task<FfmpegRun> b = runner.run({"-i", _folder.filePath("second.wav"), "-f", "null", "-"});
    QCOMPARE(runner.runningCount(), 2);
    runner.cancelAll();
    const FfmpegRun endedA = awaitTask(std::move(a));
    const FfmpegRun endedB = awaitTask(std::move(b));
    QVERIFY(endedA.cancelled && !endedA.succeeded());
    QVERIFY(endedB.cancelled && !endedB.succeeded());
    QCOMPARE(runner.runningCount(), 0);
    // A cancel is over once asked: later runs are not affected.
    QVERIFY(awaitTask(runner.run({"-f", "lavfi", "-i", "sine=duration=0.1", "-f", "null", "-"})).succeeded());
  }

  void aMissingProgramIsAFailedRun() {
    // PATH points at an empty folder so no ffmpeg is found. It is restored before any check, so a
    // failing comparison cannot leave later tests without ffmpeg.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", QFile::encodeName(empty.path()));
    FfmpegRunner runner;
    const FfmpegRun run = awaitTask(runner.run({"-version"}));
    qputenv("PATH", path);
    // A missing program is reported as return code -1 with a fixed log line, not thrown.
    QCOMPARE(run.returnCode, -1);
    QVERIFY(!run.succeeded());
    QCOMPARE(run.log, QStringLiteral("ffmpeg was not found on the PATH"));
  }

  void probes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QList<StreamInfo>>("streams");
    QTest::addRow("WAV with a colon and odd letters in its name")
        << "take:1 it's $(x) ü.wav"
        << "1.000000" << QList<StreamInfo>{{"audio", "22050"}};
    QTest::addRow("video first, then sound") << "film.mp4"
                                             << "" << QList<StreamInfo>{{"video", ""}, {"audio", "16000"}};
  }
  void probes() {
    QFETCH(QString, name);
    QFETCH(QString, duration);
    FfmpegRunner runner;
    const MediaInfo info = awaitTask(runner.probe(_folder.filePath(name)));
    if (!duration.isEmpty()) QCOMPARE(info.duration, duration);
    QVERIFY(info.duration.toDouble() > 0.9);
    QTEST(info.streams, "streams");
  }

  void probeFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("not media") << "notes.txt";
    QTest::addRow("missing") << "missing.wav";
  }
  void probeFailures() {
    QFETCH(QString, name);
    FfmpegRunner runner;
    // A file that is not media and a file that is not there both throw the same MediaProbeError.
    QVERIFY_THROWS_EXCEPTION(MediaProbeError, awaitTask(runner.probe(_folder.filePath(name))));
  }

  // What libavformat says of a damaged recording reaches the debug log as its own lines,
  // never raw on the standard error.
  void theLibrariesMessagesGoToTheDebugLog() {
    const QString damaged = _folder.filePath("damaged.m4a");
    QVERIFY(TestSounds::runFfmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", damaged}));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Only the first 32 bytes of a real AAC file are kept, followed by 4000 zero bytes. The
    // library must then report "moov atom not found".
    const QByteArray head = file.read(32);
    QVERIFY(file.resize(0));
    QVERIFY(file.write(head + QByteArray(4000, '\0')) == 4032);
    file.close();
    QStringList lines;
    // The sink is set just before the probe and cleared right after it. Only the probe's messages
    // are collected, and the lambda's reference to lines is dropped before lines goes out of
    // scope.
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    FfmpegRunner runner;
    QVERIFY_THROWS_EXCEPTION(MediaProbeError, awaitTask(runner.probe(damaged)));
    setDebugLogSink(nullptr);
    QVERIFY2(!lines.isEmpty(), "nothing reached the debug log");
    // Each captured line must carry the "ffmpeg: " prefix.
    for (const QString& line : lines) QVERIFY2(line.startsWith("ffmpeg: "), qPrintable(line));
    QVERIFY2(lines.join('\n').contains("moov atom not found"), qPrintable(lines.join('\n')));
  }
};

QTEST_GUILESS_MAIN(FfmpegRunnerTest)
#include "ffmpeg_runner_test.moc"
