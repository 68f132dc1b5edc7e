/*
 * Checks RecordingDetails' words for length, size and time, and RecordingList reading a recordings
 * folder through a measure function the test supplies. FakeMeasure stands in for that function
 * and, with its gate, holds measuring open so the test can change the folder while a pass runs.
 * read fills files() newest first and starts a measuring pass; lengthOf then tells apart not yet
 * measured, measured as unknown, and measured with a length.
 */
#include "app/recording_details.h"
#include "app/recording_list.h"
#include "base/debug_log.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "transcriber/minute_transcriber.h"

#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorofuture.h>

using namespace std::chrono;
using MediaFixtures::bytes;

namespace {
// Sets a file's modification time, which orders the list and appears in the details line.
void touch(const QString& path, const QDateTime& when) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadWrite));
  QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Stands in for ffmpeg's length measuring: answers from a table, counts the questions, and
// can hold an answer back until the test lets it go.
struct FakeMeasure {
  QHash<QString, double> seconds;
  QStringList asked;
  // While engaged, each measure waits on its future, so measuring stays under way until the test
  // finishes or resets it.
  std::optional<QPromise<void>> gate;

  RecordingList::Measure function() {
    // Captures this, so the FakeMeasure must outlive the list that calls it; each test declares it
    // before the list.
    return [this](QString path) -> QCoro::Task<std::optional<double>> {
      // Counted before any wait, so a question held at the gate is already counted.
      asked << QFileInfo(path).fileName();
      if (gate) co_await gate->future();
      const QString name = QFileInfo(path).fileName();
      co_return seconds.contains(name) ? std::optional<double>(seconds.value(name)) : std::nullopt;
    };
  }
};
}  // namespace

class RecordingListTest : public QObject {
  Q_OBJECT
private slots:
  void lengthWords_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("words");
    // Below a minute the seconds are cut down, not rounded: 400 ms gives 0 sec and 59.9 s gives 59
    // sec.
    QTest::addRow("under a second") << qint64(400) << "0 sec";
    QTest::addRow("59.9 s") << qint64(59900) << "59 sec";
    // From a minute up, zero seconds are left out, so 60.4 s reads 1 min.
    QTest::addRow("60.4 s") << qint64(60400) << "1 min";
    QTest::addRow("65 s") << qint64(65000) << "1 min 5 sec";
    // From an hour up the seconds are dropped: 3,725 s is 1 hr 2 min, and 26 hours stay hours
    // rather than days.
    QTest::addRow("3,725 s") << qint64(3725000) << "1 hr 2 min";
    QTest::addRow("3,600.5 s") << qint64(3600500) << "1 hr";
    QTest::addRow("26 hours") << qint64(26 * 3600000LL + 59000) << "26 hr";
  }
  void lengthWords() {
    QFETCH(qint64, ms);
    QFETCH(QString, words);
    QCOMPARE(RecordingDetails::lengthWords(milliseconds(ms)), words);
  }

  void sizeWords_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("words");
    // Under a megabyte the count is kilobytes of 1024, rounded to nearest: 500 gives 0 KB, 512
    // gives 1 KB, 1048575 gives 1024 KB.
    QTest::addRow("empty") << qint64(0) << "0 KB";
    QTest::addRow("500 bytes") << qint64(500) << "0 KB";
    QTest::addRow("512 bytes rounds up") << qint64(512) << "1 KB";
    QTest::addRow("352 KB") << qint64(360448) << "352 KB";
    QTest::addRow("just under a megabyte") << qint64(1048575) << "1024 KB";
    // From 1048576 bytes on it is megabytes with one decimal and no gigabyte step, so 3 GiB reads
    // 3072.0 MB.
    QTest::addRow("one megabyte") << qint64(1048576) << "1.0 MB";
    QTest::addRow("gigabytes") << qint64(3LL * 1024 * 1024 * 1024) << "3072.0 MB";
  }
  void sizeWords() {
    QFETCH(qint64, bytes);
    QFETCH(QString, words);
    QCOMPARE(RecordingDetails::sizeWords(bytes), words);
  }

  void whenWords_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("words");
    QTest::addRow("afternoon") << QDateTime(QDate(2024, 3, 5), QTime(14, 7)) << "Tue, Mar. 5, 2024 · 2:07 pm";
    // Midnight and noon hours both read 12, told apart by am and pm; May takes no period while the
    // shortened months get one.
    QTest::addRow("after midnight") << QDateTime(QDate(2024, 5, 12), QTime(0, 5)) << "Sun, May 12, 2024 · 12:05 am";
    QTest::addRow("after noon") << QDateTime(QDate(2023, 12, 25), QTime(12, 30)) << "Mon, Dec. 25, 2023 · 12:30 pm";
    QTest::addRow("morning") << QDateTime(QDate(2026, 1, 1), QTime(9, 0)) << "Thu, Jan. 1, 2026 · 9:00 am";
  }
  void whenWords() {
    QFETCH(QDateTime, time);
    QFETCH(QString, words);
    QCOMPARE(RecordingDetails::whenWords(time), words);
  }

  void detailsLine() {
    QTemporaryDir temp;
    const QString path = temp.path() + "/Talk.m4a";
    // 360448 bytes is 352 × 1024, hence 352 KB; the 30 seconds of the file time are not shown.
    QVERIFY(bytes(path, QByteArray(360448, 'x')));
    touch(path, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 30)));
    QCOMPARE(RecordingDetails::detailsOf(QFileInfo(path), milliseconds(65000)),
             QStringLiteral("Tue, Mar. 5, 2024 · 2:07 pm · 1 min 5 sec · 352 KB"));
    // With no length the details line drops that part and keeps the rest.
    QCOMPARE(RecordingDetails::detailsOf(QFileInfo(path), std::nullopt),
             QStringLiteral("Tue, Mar. 5, 2024 · 2:07 pm · 352 KB"));
    // two pads to at least two digits and leaves longer numbers whole.
    QCOMPARE(RecordingDetails::two(7), QStringLiteral("07"));
    QCOMPARE(RecordingDetails::two(123), QStringLiteral("123"));
  }

  void readListsPlainFilesNewestFirst() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    const QDateTime base(QDate(2024, 3, 5), QTime(10, 0));
    // Touched one minute apart in this order, so newest first reverses it; hidden and oddly named
    // files are listed.
    const QStringList names{"old.m4a", ".hidden", "new $(touch x) 'q' ü 🎤.wav", "no extension"};
    for (int i = 0; i < names.size(); ++i) {
      QVERIFY(bytes(folder + "/" + names[i], "x"));
      touch(folder + "/" + names[i], base.addSecs(i * 60));
    }
    // A .part file and directories, even one named like a recording, must stay out of the list.
    QVERIFY(bytes(folder + "/half.m4a.part", "x"));
    QVERIFY(QDir().mkpath(folder + "/.transcripts"));
    QVERIFY(QDir().mkpath(folder + "/sub folder.m4a"));

    FakeMeasure measure;
    RecordingList list(folder, measure.function());
    // loading is true from construction until the first read ends.
    QVERIFY(list.loading());
    awaitTask(list.read());
    QVERIFY(!list.loading());
    QVERIFY(!list.error());
    QStringList shown;
    for (const QString& path : list.files()) shown << QFileInfo(path).fileName();
    QCOMPARE(shown, QStringList({"no extension", "new $(touch x) 'q' ü 🎤.wav", ".hidden", "old.m4a"}));
  }

  void failedReadShowsTheErrorUntilAReadWorks() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    // A file where the folder should be makes the read fail.
    QVERIFY(bytes(folder, "a file in the folder's place"));
    QStringList lines;
    // Catches debug log lines so the test can check that exactly one is written for the failure.
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    FakeMeasure measure;
    RecordingList list(folder, measure.function());
    awaitTask(list.read());
    setDebugLogSink(nullptr);
    QVERIFY(!list.loading());
    QVERIFY(list.error());
    QVERIFY(list.error()->startsWith("Your recordings could not be read: "));
    QVERIFY(list.error()->contains(folder));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith("recordings not read: "));

    // Once the file is gone, read gives an empty list, clears the error and leaves a directory at
    // the path.
    QVERIFY(QFile::remove(folder));
    awaitTask(list.read());
    QVERIFY(!list.error());
    QVERIFY(list.files().isEmpty());
    QVERIFY(QFileInfo(folder).isDir());
  }

  void lengthsAreMeasuredOncePerPathAndNewFilesWaitForTheNextPass() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    QVERIFY(bytes(folder + "/a.m4a", "a"));
    QVERIFY(bytes(folder + "/unknown.m4a", "u"));
    FakeMeasure measure;
    // 65.4996 s is 65499.6 ms, expected below as 65500 ms, so the length is rounded to the nearest
    // millisecond.
    measure.seconds.insert("a.m4a", 65.4996);
    measure.gate.emplace();
    // start() leaves the promise unfinished, so each measure waits at the gate.
    measure.gate->start();
    RecordingList list(folder, measure.function());
    awaitTask(list.read());
    // read returns while the pass is still held at the gate.
    QVERIFY(list.measuring());

    // A file that arrives while a pass runs is listed but not measured by that pass.
    QVERIFY(bytes(folder + "/late.m4a", "l"));
    awaitTask(list.read());
    QCOMPARE(list.files().size(), 3);
    measure.gate->finish();
    QTRY_VERIFY(!list.measuring());
    // lengthOf is an optional of an optional: outer empty means not measured yet, inner empty
    // means measured with no answer.
    QCOMPARE(list.lengthOf(folder + "/a.m4a").value_or(std::nullopt), milliseconds(65500));
    QVERIFY(list.lengthOf(folder + "/unknown.m4a").has_value());  // measured ...
    QVERIFY(!list.lengthOf(folder + "/unknown.m4a")->has_value());  // ... and unknown
    QVERIFY(!list.lengthOf(folder + "/late.m4a"));
    // Only a.m4a and unknown.m4a were asked; late.m4a waits for the next pass.
    QCOMPARE(measure.asked.size(), 2);

    // With no gate the next pass runs straight through.
    measure.gate.reset();
    awaitTask(list.read());
    QTRY_VERIFY(!list.measuring());
    QVERIFY(list.lengthOf(folder + "/late.m4a"));
    QCOMPARE(measure.asked.size(), 3);  // nothing asked twice
  }

  void aFileRemovedBeforeMeasuringHasNoLength() {
    QTemporaryDir temp;
    const QString folder = temp.path() + "/recordings";
    const QString path = folder + "/gone.m4a";
    QVERIFY(MediaFixtures::tone(path, 1));
    // The real measure through ffmpeg, with the file taken away just before it.
    RecordingList list(folder, [](QString file) {
      QFile::remove(file);
      return MinuteTranscriber::secondsOf(file);
    });
    awaitTask(list.read());
    QCOMPARE(list.files(), QStringList{path});
    QTRY_VERIFY(!list.measuring());
    QVERIFY(list.lengthOf(path));
    QVERIFY(!list.lengthOf(path)->has_value());
  }
};

QTEST_GUILESS_MAIN(RecordingListTest)
#include "recording_list_test.moc"
