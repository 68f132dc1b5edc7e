#include "base/debug_log.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "transcriber/minute_transcriber.h"

#include <QTemporaryDir>
#include <QtTest>

class MinuteTranscriberTest : public QObject {
  Q_OBJECT
private slots:
  void durationIn_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<double>("seconds");  // -1: none
    QTest::addRow("minutes and a fraction") << "  Duration: 00:01:05.50, start: 0" << 65.5;
    QTest::addRow("hours") << "Duration: 01:02:05, bitrate" << 3725.0;
    QTest::addRow("first one counts") << "Duration: 00:00:02.00\nDuration: 00:00:09.00" << 2.0;
    QTest::addRow("not available") << "  Duration: N/A, bitrate: N/A" << -1.0;
    QTest::addRow("zero") << "Duration: 00:00:00.00" << -1.0;
    QTest::addRow("no description") << "x.m4a: No such file or directory" << -1.0;
  }
  void durationIn() {
    QFETCH(QString, description);
    QFETCH(double, seconds);
    QCOMPARE(MinuteTranscriber::durationIn(description).value_or(-1), seconds);
  }

  void secondsOfRealFiles() {
    QTemporaryDir temp;
    const QString odd = temp.path() + "/a \"quoted\" $(touch x); ü 🎤.m4a";
    QVERIFY(MediaFixtures::tone(odd, 2.5));
    const QString wav = temp.path() + "/short.wav";
    QVERIFY(MediaFixtures::tone(wav, 0.75));
    const QString pictures = temp.path() + "/pictures.mjpeg";
    QVERIFY(MediaFixtures::ffmpeg({"-f", "lavfi", "-i", "testsrc=d=1:s=32x32", "-f", "mjpeg"}, pictures));

    QVERIFY(qAbs(awaitTask(MinuteTranscriber::secondsOf(odd)).value_or(0) - 2.5) < 0.05);
    QCOMPARE(awaitTask(MinuteTranscriber::secondsOf(wav)).value_or(0), 0.75);
    QVERIFY(!awaitTask(MinuteTranscriber::secondsOf(pictures)));  // Duration: N/A
    QVERIFY(!awaitTask(MinuteTranscriber::secondsOf(temp.path() + "/missing.m4a")));
    QVERIFY(!QFile::exists(temp.path() + "/x") && !QFile::exists("x"));
  }

  void secondsOfWithoutFfmpegLogsAndGivesNone() {
    QTemporaryDir temp;
    const QString wav = temp.path() + "/short.wav";
    QVERIFY(MediaFixtures::tone(wav, 1));
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", temp.path().toLocal8Bit());
    const std::optional<double> seconds = awaitTask(MinuteTranscriber::secondsOf(wav));
    qputenv("PATH", path);
    setDebugLogSink(nullptr);
    QVERIFY(!seconds);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("length of: ") && lines.first().contains("ffmpeg"), qPrintable(lines.first()));
  }
};

QTEST_GUILESS_MAIN(MinuteTranscriberTest)
#include "minute_transcriber_test.moc"
