/*
 * Tests the JSON form of timed words and the file shelf that keeps each recording's transcript
 * text, and optionally its timed words, in a hidden .transcripts folder beside the recording.
 * TimedWords::fromJson accepts only objects with whole, non-negative millisecond start and end and
 * a string text, and toJson truncates microseconds to whole milliseconds. The shelf tests use
 * write, read, readWords, moved and deleted on the shared instance. They check that a move
 * replaces stale files at the target and that timed words are left unread once the text no longer
 * agrees with them or their file is damaged. Failed moves are logged, while a failed write throws
 * to the caller.
 */
#include "base/debug_log.h"
#include "base/json_reals.h"
#include "chunked_transcriber/transcript_shelf.h"
#include "media/timed_words.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono;

class TranscriptShelfTest : public QObject {
  Q_OBJECT
private slots:
  // Each row gives a JSON value, whether fromJson should accept it, and the text expected; every
  // accepted row must come out as 1500 ms to 2000 ms.
  void timedWordsFromJson_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    const QJsonObject good{{"start", 1500}, {"end", 2000}, {"text", "hi"}};
    // Copies the good object and sets one member, so each failing row differs from a valid one in
    // just that member.
    auto with = [&good](const char* key, const QJsonValue& value) {
      QJsonObject changed = good;
      changed.insert(QLatin1String(key), value);
      return changed;
    };
    QTest::addRow("integers and text") << QJsonValue(good) << true << QString("hi");
    QTest::addRow("extra members") << QJsonValue(with("x", 1)) << true << QString("hi");
    // Whole reals must be read from text with the decoder that keeps them apart.
    const QJsonObject parsedReal = decodeJsonKeepingReals("{\"start\":1500.0,\"end\":2000,\"text\":\"hi\"}").object();
    // 1500.0 is whole but written as a real, and the decoder keeps that apart from the integer
    // 1500, so the row must be rejected.
    QTest::addRow("start as a real") << QJsonValue(parsedReal) << false << QString("hi");
    // Integers read from text are accepted, and a number inside the text member is just text.
    QTest::addRow("parsed integers") << QJsonValue(decodeJsonKeepingReals("{\"start\":1500,\"end\":2000,\"text\":\"hi 1.5\"}").object()) << true << QString("hi 1.5");
    QTest::addRow("end with a fraction") << QJsonValue(with("end", 2000.5)) << false << QString("hi");
    QTest::addRow("start as a string") << QJsonValue(with("start", "1500")) << false << QString("hi");
    QTest::addRow("text as a number") << QJsonValue(with("text", 3)) << false << QString("hi");
    QJsonObject noEnd = good;
    noEnd.remove("end");
    QTest::addRow("missing end") << QJsonValue(noEnd) << false << QString("hi");
    // A negative start is rejected even though it is a whole number.
    QTest::addRow("negative start") << QJsonValue(with("start", -5)) << false << QString("hi");
    QTest::addRow("array") << QJsonValue(QJsonArray{1500, 2000, "hi"}) << false << QString("hi");
    // 2e3 equals 2000 but is written as a real, so it is rejected like 1500.0 above.
    QTest::addRow("parsed fraction") << QJsonValue(decodeJsonKeepingReals("{\"start\":1500,\"end\":2e3,\"text\":\"a\"}").object()) << false << QString("hi");
  }
  void timedWordsFromJson() {
    QFETCH(QJsonValue, value);
    QFETCH(bool, valid);
    QFETCH(QString, text);
    const std::optional<TimedWords> words = TimedWords::fromJson(value);
    QCOMPARE(words.has_value(), valid);
    // The text column matters only for valid rows; seconds(2) is the same time as the 2000 ms end.
    if (valid) QVERIFY(*words == TimedWords(milliseconds(1500), seconds(2), text));
  }

  void timedWordsToJson() {
    // 1999 µs becomes a 1 ms start and 2,000,999 µs a 2000 ms end: the microseconds are truncated,
    // not rounded.
    const TimedWords words(microseconds(1999), microseconds(2'000'999), QStringLiteral("a \"quoted\" ü"));
    const QJsonObject object = words.toJson();
    QCOMPARE(object.value("start").toInteger(), 1);
    QCOMPARE(object.value("end").toInteger(), 2000);
    // Compact output with members in the order start, end, text, inner quotes escaped and ü left
    // as raw UTF-8.
    const QByteArray expected =
        "[{\"start\":1,\"end\":2000,\"text\":\"a \\\"quoted\\\" ü\"},{\"start\":3000,\"end\":4000,\"text\":\"b\"}]";
    const QByteArray written = TimedWords::listToJson({words, TimedWords(seconds(3), seconds(4), "b")});
    QCOMPARE(written, expected);
    // Reading back yields 1 ms, so the sub-millisecond part is lost for good.
    const TimedWords back = *TimedWords::fromJson(object);
    QCOMPARE(back.start(), milliseconds(1));
    QCOMPARE(back.text(), words.text());

    // Words without a place keep none through a round trip; timed ones keep theirs.
    const QList<TimedWords> mixed{TimedWords::untimed("typed by hand"), TimedWords(1s, 2s, "heard")};
    // Untimed words are written as an object with text alone, with no start or end.
    QCOMPARE(TimedWords::listToJson(mixed), QByteArray("[{\"text\":\"typed by hand\"},{\"start\":1000,\"end\":2000,\"text\":\"heard\"}]"));
    const std::optional<QList<TimedWords>> read = TimedWords::listFromJson(TimedWords::listToJson(mixed));
    QVERIFY(read && read->size() == 2);
    QVERIFY(!read->first().timed());
    QVERIFY(read->last().timed());
    QCOMPARE(*read, mixed);
    // One bad element, here with start but no end or text, rejects the whole list; a bare object
    // that is not an array is rejected too.
    QVERIFY(!TimedWords::listFromJson("[{\"text\":\"a\"},{\"start\":1}]"));
    QVERIFY(!TimedWords::listFromJson("{\"text\":\"a\"}"));
  }

  void shelfKeepsTranscriptsBesideTheRecordings() {
    QTemporaryDir temp;
    const QString recording = temp.path() + "/Recording 2026-01-02 10.11.12 ü $(x).wav";
    const FileTranscriptShelf& shelf = FileTranscriptShelf::instance;
    // The transcript file keeps the recording's full name, extension included, adds .txt, and sits
    // in .transcripts inside the recording's folder.
    QCOMPARE(FileTranscriptShelf::fileOf(recording),
             temp.path() + "/.transcripts/Recording 2026-01-02 10.11.12 ü $(x).wav.txt");
    QVERIFY(!shelf.read(recording));
    // exists follows the recording file, not the transcript: false here, and true once the
    // recording's bytes exist even though no transcript has been written.
    QVERIFY(!shelf.exists(recording));
    QVERIFY(MediaFixtures::bytes(recording, "sound"));
    QVERIFY(shelf.exists(recording));

    awaitTask(shelf.write(recording, QStringLiteral("first words")));
    // A second write replaces the first text.
    awaitTask(shelf.write(recording, QStringLiteral("second words, ünïcode")));
    QCOMPARE(shelf.read(recording).value_or(QString()), QStringLiteral("second words, ünïcode"));

    const QString renamed = temp.path() + "/Renamed.wav";
    // moved carries the transcript to the new name's place; the old name then reads nothing.
    awaitTask(shelf.moved(recording, renamed));
    QVERIFY(!shelf.read(recording));
    QCOMPARE(shelf.read(renamed).value_or(QString()), QStringLiteral("second words, ünïcode"));

    awaitTask(shelf.deleted(renamed));
    QVERIFY(!shelf.read(renamed));
  }

  void aStaleTranscriptAtTheNewNameNeverWins() {
    QTemporaryDir temp;
    const FileTranscriptShelf& shelf = FileTranscriptShelf::instance;
    const QString talk = temp.path() + "/Talk.m4a", notes = temp.path() + "/Notes.m4a";
    const QString stale = temp.path() + "/Old.m4a";
    // Left behind by a recording whose delete could not remove its transcript.
    awaitTask(shelf.write(stale, QStringLiteral("stale words")));
    awaitTask(shelf.write(talk, QStringLiteral("own words")));
    // The moved recording's own words replace the stale ones at the target.
    awaitTask(shelf.moved(talk, stale));
    QCOMPARE(shelf.read(stale).value_or(QString()), QStringLiteral("own words"));
    QVERIFY(!shelf.read(talk));

    // A recording without words of its own does not take over the stale ones either.
    awaitTask(shelf.write(temp.path() + "/Gone.m4a", QStringLiteral("stale again")));
    // Notes has no transcript, so moving it onto Gone removes the stale text there rather than
    // letting Notes take it over.
    awaitTask(shelf.moved(notes, temp.path() + "/Gone.m4a"));
    QVERIFY(!shelf.read(temp.path() + "/Gone.m4a"));
  }

  // The timed words live beside the text, go where it goes, and are taken only while they are
  // whole and still the words of the text.
  void timedWordsTravelWithTheirTranscript() {
    QTemporaryDir temp;
    const FileTranscriptShelf& shelf = FileTranscriptShelf::instance;
    const QString talk = temp.path() + "/Talk 'ü' $(x).m4a", renamed = temp.path() + "/Renamed.m4a";
    // The second piece has two spaces where the text below has a newline and one space, so
    // agreement ignores differences in whitespace.
    const QList<TimedWords> words{TimedWords(0ms, 1200ms, "Hello there."), TimedWords(1500ms, 3s, "Second  one")};
    // The timed words file sits beside the .txt, with .words.json in place of .txt.
    QCOMPARE(FileTranscriptShelf::wordsFileOf(talk), temp.path() + "/.transcripts/Talk 'ü' $(x).m4a.words.json");

    awaitTask(shelf.write(talk, "Hello there.\nSecond one", words));
    QCOMPARE(shelf.readWords(talk).value_or(QList<TimedWords>()), words);
    // A stale pair at the new name gives way to the moved one.
    awaitTask(shelf.write(renamed, "stale", QList<TimedWords>{TimedWords(0ms, 1s, "stale")}));
    awaitTask(shelf.moved(talk, renamed));
    // The words file left the old name together with the text.
    QVERIFY(!QFileInfo::exists(FileTranscriptShelf::wordsFileOf(talk)));
    QCOMPARE(shelf.readWords(renamed).value_or(QList<TimedWords>()), words);

    // Text changed by another program: the words are left unread, the text still reads.
    QVERIFY(MediaFixtures::bytes(FileTranscriptShelf::fileOf(renamed), "Hello there. Changed one"));
    QVERIFY(!shelf.readWords(renamed));
    QVERIFY(shelf.read(renamed));
    // Damaged words: the same.
    awaitTask(shelf.write(renamed, "Hello there. Second one", words));
    // A words file cut off in the middle of its JSON.
    QVERIFY(MediaFixtures::bytes(FileTranscriptShelf::wordsFileOf(renamed), "[{\"start\":0,\"end\":1200,\"te"));
    QVERIFY(!shelf.readWords(renamed));
    QCOMPARE(shelf.read(renamed).value_or(QString()), QStringLiteral("Hello there. Second one"));

    // A text written without words takes the old ones away; a delete takes both.
    awaitTask(shelf.write(renamed, "Hello there. Second one", words));
    // Writing text alone deletes the words file written just before.
    awaitTask(shelf.write(renamed, "Hello there. Second one"));
    QVERIFY(!QFileInfo::exists(FileTranscriptShelf::wordsFileOf(renamed)));
    awaitTask(shelf.write(renamed, "Hello there. Second one", words));
    // deleted removes the text and the words file together.
    awaitTask(shelf.deleted(renamed));
    QVERIFY(!QFileInfo::exists(FileTranscriptShelf::wordsFileOf(renamed)));
    QVERIFY(!shelf.read(renamed));
  }

  void shelfFailuresAreLoggedNotThrown() {
    QTemporaryDir temp;
    QStringList lines;
    // Captures log lines here; the sink is reset at the end so later tests log as usual.
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    const FileTranscriptShelf& shelf = FileTranscriptShelf::instance;
    // Nothing to move or delete: no folder appears and nothing is logged.
    awaitTask(shelf.moved(temp.path() + "/a.m4a", temp.path() + "/b.m4a"));
    awaitTask(shelf.deleted(temp.path() + "/a.m4a"));
    QVERIFY(!QFileInfo::exists(temp.path() + "/.transcripts"));
    QVERIFY(lines.isEmpty());

    // A transcript whose target name is a folder cannot be moved there.
    awaitTask(shelf.write(temp.path() + "/a.m4a", QStringLiteral("words")));
    // A folder now stands where b's transcript file would go, so moving a's transcript there
    // fails.
    QVERIFY(QDir().mkpath(FileTranscriptShelf::fileOf(temp.path() + "/b.m4a")));
    awaitTask(shelf.moved(temp.path() + "/a.m4a", temp.path() + "/b.m4a"));
    // The failure shows as exactly one log line with the move prefix, and a's transcript stays
    // where it was.
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().startsWith("recording transcript move: "));
    QCOMPARE(shelf.read(temp.path() + "/a.m4a").value_or(QString()), QStringLiteral("words"));

    // Writing where the transcripts folder cannot be made reaches the caller.
    QVERIFY(MediaFixtures::bytes(temp.path() + "/blocked/.transcripts", "a file"));
    QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(shelf.write(temp.path() + "/blocked/x.m4a", "w")));
    setDebugLogSink(nullptr);
  }
};

QTEST_GUILESS_MAIN(TranscriptShelfTest)
#include "transcript_shelf_test.moc"
