/*
 * Tests ChunkedTranscriber, which cuts a recording into fixed-length pieces, hands each to a first
 * transcriber or Whisper, and keeps finished pieces in a TranscriptJournal so that a later run can
 * resume. FirstTranscriberDouble replaces the first-transcriber slot of MinuteTranscriber: it logs
 * each piece's length and measured seconds and answers with chosen words. cleanup clears that slot
 * and the debug log sink after every test. Tone recordings are generated once through ffmpeg and
 * shared by all tests, while each test builds a fresh Setup with its own support folder and
 * WhisperFixture.
 */
#include "base/debug_log.h"
#include "base/scratch_folder.h"
#include "base/state_error.h"
#include "chunked_transcriber/chunked_transcriber.h"
#include "chunked_transcriber/transcript_journal.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/whisper_doubles.h"
#include "transcriber/minute_transcriber.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono;

namespace {
QByteArray contentOf(const QString& path) {
  QFile file(path);
  // A missing or unreadable file reads as empty bytes.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stands for the device's recogniser in the first-transcriber slot: notes the length of
// each piece and the seconds of sound in it, and answers "piece N" over its first second
// (or what `answer` says).
struct FirstTranscriberDouble {
  // Piece lengths in milliseconds in call order; its size also gives the index passed to answer.
  QList<qint64> lengths;
  // Seconds of sound measured in each piece file, 0 where measuring gives nothing.
  QList<double> seconds;
  // The default word runs from 0 to 1000 ms within the piece; the tests expect it back shifted by
  // the piece's start, e.g. 30000 to 31000 for the second piece.
  std::function<MaybeWords(int index, const QString& piece)> answer = [](int index, const QString&) {
    return MaybeWords(Words{words(0, 1000, QStringLiteral("piece %1").arg(index))});
  };

  void install() {
    // The lambda captures this, so the double must outlive every run that uses it; cleanup empties
    // the slot after each test.
    MinuteTranscriber::setFirstTranscriber([this](QString piece, milliseconds length) -> QCoro::Task<MaybeWords> {
      lengths << length.count();
      seconds << (co_await MinuteTranscriber::secondsOf(piece)).value_or(0);
      // The index is taken after the length is appended, so the first piece answered is 0.
      co_return answer(int(lengths.size()) - 1, piece);
    });
  }
};

// Recordings of tone, 16 kHz mono, made once for all tests.
class Recordings {
public:
  // Files are named by duration and made only when missing, so each length is generated once and
  // then reused by later tests.
  QString of(int seconds) {
    const QString path = _dir.path() + QStringLiteral("/tone %1 s.wav").arg(seconds);
    if (!QFile::exists(path)) {
      MediaFixtures::ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-ar",
                             "16000"},
                            path);
    }
    return path;
  }
  QString folder() const { return _dir.path(); }

private:
  // Lives as long as the test object, so the tones stay for every test and are deleted at the end.
  QTemporaryDir _dir;
};
}  // namespace

class ChunkedTranscriberTest : public QObject {
  Q_OBJECT
  Recordings _recordings;

  // A fresh support folder and Whisper for each test.
  struct Setup {
    WhisperFixture whisper;
    QString support = whisper.dir.path() + "/support";
    // Pieces are 30 s long; whisper and support are declared before chunked, so both already exist
    // when chunked is built from them.
    ChunkedTranscriber chunked{seconds(30), &whisper.whisper, support};
    QString journalFolder() const { return support + "/transcripts"; }
  };

private slots:
  // Runs after each test so that no double or log sink capturing a test's locals stays installed.
  void cleanup() {
    MinuteTranscriber::setFirstTranscriber(nullptr);
    setDebugLogSink(nullptr);
  }

  void pieces_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QStringList>("keys");
    // Keys are start-length in ms. A tail under 5 s joins the piece before it: 62 s gives 0-30000
    // and 30000-32000 instead of a third 2 s piece, while 65 s keeps its 5 s tail. So 34999 stays
    // one piece, while 35000 splits.
    QTest::addRow("62 s") << qint64(62000) << QStringList{"0-30000", "30000-32000"};
    QTest::addRow("65 s") << qint64(65000) << QStringList{"0-30000", "30000-30000", "60000-5000"};
    QTest::addRow("20 s") << qint64(20000) << QStringList{"0-20000"};
    QTest::addRow("3 s") << qint64(3000) << QStringList{"0-3000"};
    QTest::addRow("exactly two pieces") << qint64(60000) << QStringList{"0-30000", "30000-30000"};
    QTest::addRow("tail just under 5 s") << qint64(34999) << QStringList{"0-34999"};
    QTest::addRow("tail of 5 s") << qint64(35000) << QStringList{"0-30000", "30000-5000"};
    QTest::addRow("long, odd end") << qint64(72345) << QStringList{"0-30000", "30000-30000", "60000-12345"};
    QTest::addRow("nothing") << qint64(0) << QStringList{};
  }
  void pieces() {
    QFETCH(qint64, total);
    QFETCH(QStringList, keys);
    QStringList made;
    for (const ChunkedTranscriber::Piece& piece : ChunkedTranscriber::piecesOf(milliseconds(total), seconds(30))) {
      made << TranscriptJournal::keyOf(piece.start, piece.length);
    }
    QCOMPARE(made, keys);
    // The instance from constant() uses the same 30 s length as above.
    QCOMPARE(ChunkedTranscriber::constant().pieceLength(), milliseconds(30000));
  }

  void percentsRoundHalvesUp() {
    // Halves round up: 1/8 is 12.5 and gives 13, 3/8 is 37.5 and gives 38, and 2/3 is 66.7 and
    // gives 67.
    QCOMPARE(ChunkedTranscriber::percentDone(1, 3), 33);
    QCOMPARE(ChunkedTranscriber::percentDone(2, 3), 67);
    QCOMPARE(ChunkedTranscriber::percentDone(1, 8), 13);
    QCOMPARE(ChunkedTranscriber::percentDone(3, 8), 38);
    QCOMPARE(ChunkedTranscriber::percentDone(7, 7), 100);
  }

  void rangesOfRealRecordings_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("upTo");
    QTest::addColumn<QList<qint64>>("lengths");
    QTest::addColumn<QList<int>>("percents");
    // upTo caps the range; percents are pieces done over pieces made, e.g. three pieces give 33,
    // 67, 100. Up to 40 s of 65 s keeps a 10 s tail, and upTo 90 s of a 20 s tone falls back to
    // the measured 20 s.
    QTest::addRow("62 s") << 62 << qint64(62000) << QList<qint64>{30000, 32000} << QList<int>{50, 100};
    QTest::addRow("65 s") << 65 << qint64(65000) << QList<qint64>{30000, 30000, 5000} << QList<int>{33, 67, 100};
    QTest::addRow("20 s") << 20 << qint64(20000) << QList<qint64>{20000} << QList<int>{100};
    QTest::addRow("3 s") << 3 << qint64(3000) << QList<qint64>{3000} << QList<int>{100};
    QTest::addRow("up to 40 s of 65 s") << 65 << qint64(40000) << QList<qint64>{30000, 10000} << QList<int>{50, 100};
    QTest::addRow("the measured end wins") << 20 << qint64(90000) << QList<qint64>{20000} << QList<int>{100};
    QTest::addRow("up to nothing") << 3 << qint64(0) << QList<qint64>{} << QList<int>{};
  }
  void rangesOfRealRecordings() {
    QFETCH(int, seconds);
    QFETCH(qint64, upTo);
    QFETCH(QList<qint64>, lengths);
    QFETCH(QList<int>, percents);
    const QString recording = _recordings.of(seconds);
    QVERIFY(QFile::exists(recording));
    Setup setup;
    FirstTranscriberDouble first;
    first.install();
    QList<int> heard;
    const MaybeWords result = awaitTask(setup.chunked.transcribeRange(recording, milliseconds(upTo), false,
                                                                      [&heard](int percent) { heard << percent; }));
    QCOMPARE(first.lengths, lengths);
    QCOMPARE(heard, percents);
    QVERIFY(result.has_value());
    Words expected;
    QStringList keys;
    qint64 start = 0;
    for (int i = 0; i < lengths.size(); ++i) {
      // Within 10 ms of the intended length, so each cut really holds its share of the sound.
      QVERIFY2(qAbs(first.seconds[i] * 1000 - lengths[i]) < 10, "each piece holds its length of sound");
      // Each piece's word from 0 to 1000 ms comes back moved by that piece's start.
      expected << words(start, start + 1000, QStringLiteral("piece %1").arg(i));
      keys << TranscriptJournal::keyOf(milliseconds(start), milliseconds(lengths[i]));
      start += lengths[i];
    }
    QCOMPARE(*result, expected);
    const std::optional<TranscriptJournal> journal = TranscriptJournal::open(recording, setup.support);
    QVERIFY(journal);
    // The journal, opened afresh from the recording and support folder, holds a key for every
    // piece written down, in recording order.
    QCOMPARE(journal->pieces().keys(), keys);
  }

  void aJournalTakesOverFinishedPieces() {
    const QString recording = _recordings.of(62);
    Setup setup;
    std::optional<TranscriptJournal> journal = TranscriptJournal::open(recording, setup.support);
    QVERIFY(journal);
    // The first 30 s piece is stored ahead of the run, with a word inside it.
    awaitTask(journal->put(milliseconds(0), milliseconds(30000), {words(1000, 2000, "stored")}));
    FirstTranscriberDouble first;
    first.install();
    QList<int> heard;
    const MaybeWords result = awaitTask(
        setup.chunked.transcribeRange(recording, milliseconds(62000), false, [&heard](int p) { heard << p; }));
    // Only the remaining 32 s piece reaches the double, which counts it as call 0, so "piece 0"
    // lands at 30000.
    QCOMPARE(first.lengths, QList<qint64>{32000});
    QCOMPARE(result, MaybeWords(Words{words(1000, 2000, "stored"), words(30000, 31000, "piece 0")}));
    // Progress counts the stored piece too: 50 after it and 100 after the second.
    QCOMPARE(heard, QList<int>({50, 100}));
    // The journal text is compared byte for byte: pieces in recording order, times absolute.
    QCOMPARE(contentOf(journal->filePath()),
             "{\"pieces\":{\"0-30000\":[{\"start\":1000,\"end\":2000,\"text\":\"stored\"}],"
             "\"30000-32000\":[{\"start\":30000,\"end\":31000,\"text\":\"piece 0\"}]}}");
    // Only this recording's journal file exists in the journal folder.
    QCOMPARE(QDir(setup.journalFolder()).entryList(QDir::Files), QStringList{QFileInfo(journal->filePath()).fileName()});
  }

  // Pieces are cut ahead several at a time; one the journal holds between them is neither
  // cut nor written down again, and no cut piece is left once the run is over.
  void aStoredPieceBetweenOthersIsSkipped() {
    const QString recording = _recordings.of(100);
    Setup setup;
    std::optional<TranscriptJournal> journal = TranscriptJournal::open(recording, setup.support);
    QVERIFY(journal);
    awaitTask(journal->put(milliseconds(30000), milliseconds(30000), {words(31000, 32000, "stored")}));
    FirstTranscriberDouble first;
    first.install();
    const MaybeWords result = awaitTask(setup.chunked.transcribeRange(recording, milliseconds(100000), false, nullptr));
    // Of the four pieces of 100 s, the stored second one is skipped, so the double sees 30 s, 30 s
    // and the 10 s tail; its "piece 1" and "piece 2" therefore land at 60000 and 90000.
    QCOMPARE(first.lengths, QList<qint64>({30000, 30000, 10000}));
    for (int i = 0; i < first.lengths.size(); ++i) {
      QVERIFY2(qAbs(first.seconds[i] * 1000 - first.lengths[i]) < 10, "each piece holds its length of sound");
    }
    QCOMPARE(result, MaybeWords(Words{words(0, 1000, "piece 0"), words(31000, 32000, "stored"),
                                      words(60000, 61000, "piece 1"), words(90000, 91000, "piece 2")}));
    // piece_* files in the scratch folder are the cut pieces; none may remain.
    QCOMPARE(QDir(ScratchFolder::path()).entryList({"piece_*"}, QDir::Files), QStringList());
  }

  void aFreshRunStartsOver() {
    const QString recording = _recordings.of(62);
    Setup setup;
    std::optional<TranscriptJournal> journal = TranscriptJournal::open(recording, setup.support);
    QVERIFY(journal);
    // A stale first piece is stored that the fresh run must not reuse.
    awaitTask(journal->put(milliseconds(0), milliseconds(30000), {words(0, 1, "stale")}));
    const QString file = journal->filePath();
    FirstTranscriberDouble first;
    QList<QByteArray> journalSeen;
    // Each answer records the journal as it stands at that moment, which shows when it was dropped
    // and rewritten.
    first.answer = [&](int index, const QString&) {
      journalSeen << (QFile::exists(file) ? contentOf(file) : QByteArray("none"));
      return MaybeWords(Words{words(0, 1000, QStringLiteral("new %1").arg(index))});
    };
    first.install();
    // true asks for a fresh run.
    const MaybeWords result = awaitTask(setup.chunked.transcribeRange(recording, milliseconds(62000), true, nullptr));
    QCOMPARE(result, MaybeWords(Words{words(0, 1000, "new 0"), words(30000, 31000, "new 1")}));
    // Before the first piece the old journal is already gone; before the second it holds only the
    // new first piece, so each piece is stored as soon as it is done.
    QCOMPARE(journalSeen, QList<QByteArray>({"none", "{\"pieces\":{\"0-30000\":[{\"start\":0,\"end\":1000,\"text\":\"new 0\"}]}}"}));
    QVERIFY(contentOf(file).contains("\"30000-32000\":[{\"start\":30000,\"end\":31000,\"text\":\"new 1\"}]"));
  }

  void aChangedRecordingGetsAnotherJournal() {
    QTemporaryDir dir;
    const QString recording = dir.path() + "/r.wav";
    // A copy, so its modification time can change without touching the shared tone.
    QVERIFY(QFile::copy(_recordings.of(3), recording));
    const std::optional<TranscriptJournal> before = TranscriptJournal::open(recording, dir.path());
    QVERIFY(before);
    // Opening twice for the same unchanged file gives the same journal path.
    QCOMPARE(TranscriptJournal::open(recording, dir.path())->filePath(), before->filePath());
    QFile file(recording);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Moving the modification time back an hour must yield a different journal name.
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    const std::optional<TranscriptJournal> touched = TranscriptJournal::open(recording, dir.path());
    QVERIFY(touched);
    QVERIFY(touched->filePath() != before->filePath());
    // Journal files are named by 16 lowercase hex digits and .json.
    QVERIFY(QFileInfo(touched->filePath()).fileName().contains(QRegularExpression("^[0-9a-f]{16}\\.json$")));
    // A recording that doesn't exist gets no journal.
    QVERIFY(!TranscriptJournal::open(dir.path() + "/missing.wav", dir.path()));
  }

  // A damaged journal gives nothing, is logged, and is replaced by the next piece stored:
  // kept as it was, it would keep that recording from ever having a journal again.
  void aDamagedJournalIsReplaced() {
    const QString recording = _recordings.of(62);
    Setup setup;
    const QString file = TranscriptJournal::open(recording, setup.support)->filePath();
    // The journal is cut off mid-object so it can't be parsed.
    QVERIFY(MediaFixtures::bytes(file, "{\"pieces\":{\"0-30000\":[{\"start\":0,"));
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    FirstTranscriberDouble first;
    first.install();
    const MaybeWords result = awaitTask(setup.chunked.transcribeRange(recording, milliseconds(40000), false, nullptr));
    // Nothing of the damaged text is used: both pieces of the 40 s range, 30 s and the 10 s tail,
    // are transcribed.
    QCOMPARE(first.lengths, QList<qint64>({30000, 10000}));
    QCOMPARE(result->size(), 2);
    QCOMPARE(TranscriptJournal::open(recording, setup.support)->pieces().keys(), QStringList({"0-30000", "30000-10000"}));
    // The damaged file is overwritten under the same name, not set aside beside it.
    QCOMPARE(QDir(setup.journalFolder()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    // Exactly one line is logged, under the journal's prefix.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("transcript journal: ") && lines.first().contains("starts anew"),
             qPrintable(lines.first()));
  }

  void journalText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<Words>("first");
    // Start and end must be whole numbers written without a fraction: 1500.0 and "1500" drop only
    // their own entries, while the entry carrying an unknown member is kept.
    QTest::addRow("whole reals and strings are refused one by one")
        << QByteArray("{\"pieces\":{\"0-30000\":[{\"start\":1500.0,\"end\":2000,\"text\":\"real\"},"
                      "{\"start\":\"1500\",\"end\":2000,\"text\":\"string\"},"
                      "{\"start\":1500,\"end\":2000,\"text\":\"kept 1.5\",\"extra\":2.5}]}}")
        << QStringList{"0-30000"} << Words{words(1500, 2000, "kept 1.5")};
    QTest::addRow("members that are not lists are skipped")
        << QByteArray("{\"pieces\":{\"30000-30000\":{},\"0-30000\":[],\"60000-100\":\"x\"}}")
        << QStringList{"0-30000"} << Words{};
    // Keys are sorted by their starts as numbers: 120000 comes last, though it comes first in the
    // text and would sort before 30000 as a string.
    QTest::addRow("pieces in the order of the recording")
        << QByteArray("{\"pieces\":{\"120000-30000\":[],\"30000-30000\":[],\"0-30000\":[]}}")
        << QStringList{"0-30000", "30000-30000", "120000-30000"} << Words{};
    // When the top level or the pieces member has the wrong shape, no pieces come back and nothing
    // throws.
    QTest::addRow("no pieces member") << QByteArray("{\"other\":{}}") << QStringList{} << Words{};
    QTest::addRow("pieces not an object") << QByteArray("{\"pieces\":[]}") << QStringList{} << Words{};
    QTest::addRow("not an object") << QByteArray("[1,2]") << QStringList{} << Words{};
  }
  void journalText() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, keys);
    QFETCH(Words, first);
    const TranscriptJournal::Pieces pieces = TranscriptJournal::readPieces(QString::fromUtf8(text));
    QCOMPARE(pieces.keys(), keys);
    // Only the first piece's words are compared.
    if (!keys.isEmpty()) QCOMPARE(*pieces.find(keys.first()), first);
  }

  void journalTextThatIsNotJsonFails() {
    // No text at all gives no pieces; text that isn't JSON throws.
    QVERIFY(TranscriptJournal::readPieces(std::nullopt).isEmpty());
    QVERIFY_THROWS_EXCEPTION(std::exception, TranscriptJournal::readPieces(QStringLiteral("{\"pieces\":")));
  }

  void hash_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hash");
    // Results are 16 lowercase hex digits, the same form as journal file names.
    QTest::addRow("empty") << "" << "cbf29ce484222325";
    QTest::addRow("a") << "a" << "af63dc4c8601ec8c";
    QTest::addRow("foobar") << "foobar" << "85944171f73967e8";
  }
  void hash() {
    QFETCH(QString, text);
    QFETCH(QString, hash);
    QCOMPARE(TranscriptJournal::hash(text), hash);
  }

  void aRecordingWithoutALengthIsWrittenDownWhole() {
    Setup setup;
    QVERIFY(setup.whisper.installModelFile());
    const QString recording = setup.whisper.dir.path() + "/no length.m4a";
    // These bytes are not audio, so no length can be read and the recording is not cut into
    // pieces.
    QVERIFY(MediaFixtures::bytes(recording, "no sound ffmpeg knows"));
    setup.whisper.script->timed = [](const QString&) { return Words{words(0, 900, "whole")}; };
    // The text answer comes back trimmed, without the bracketed tag or the extra spaces, leaving
    // "whole".
    setup.whisper.script->text = [](const QString&) { return QStringLiteral(" whole  [MUSIC] "); };
    FirstTranscriberDouble first;
    first.install();
    QList<int> heard;
    const Words timed = awaitTask(setup.chunked.transcribeTimed(recording, true, [&heard](int p) { heard << p; }));
    QCOMPARE(timed, Words{words(0, 900, "whole")});
    QCOMPARE(awaitTask(setup.chunked.transcribe(recording, true, nullptr)), "whole");
    // Each call runs Whisper once on the whole recording, timed and then text.
    QCOMPARE(setup.whisper.script->calls, QStringList({"timed " + recording, "text " + recording}));
    QCOMPARE(heard, QList<int>{100});  // the recogniser's own percent
    // The double is never asked, and no journal folder is made.
    QVERIFY(first.lengths.isEmpty());
    QVERIFY(!QDir(setup.journalFolder()).exists());
  }

  // With no first transcriber set, the device is asked first (the settings prefer it); it
  // has nothing, so Whisper writes every piece down.
  void aFailedPieceStopsTheRunAndTheNextGoesOn() {
    const QString recording = _recordings.of(62);
    Setup setup;
    QVERIFY(setup.whisper.installModelFile());
    int reads = 0;
    // The second Whisper call throws, so the second piece fails.
    setup.whisper.script->timed = [&reads](const QString&) -> Words {
      if (++reads == 2) throw std::runtime_error("worker died");
      return Words{words(100, 200, QStringLiteral(" [MUSIC] read %1 ").arg(reads))};
    };
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    QString failure;
    try {
      awaitTask(setup.chunked.transcribe(recording, false, nullptr));
    } catch (const StateError& error) {
      failure = error.message();
    }
    // The slot is not empty although this test installed no double.
    QVERIFY(MinuteTranscriber::firstTranscriber());
    QCOMPARE(failure, ChunkedTranscriber::kStoppedText);
    // The failure is logged with the piece's start as hours, minutes and seconds to six decimals.
    QCOMPARE(lines, QStringList{"transcribe piece at 0:00:30.000000: worker died"});
    const QString file = TranscriptJournal::open(recording, setup.support)->filePath();
    // The first piece finished before the failure and stays in the journal.
    QCOMPARE(TranscriptJournal::open(recording, setup.support)->pieces().keys(), QStringList{"0-30000"});

    QList<int> heard;
    // The second run reuses the stored "read 1" and transcribes only the second piece, on
    // Whisper's third call.
    const QString text = awaitTask(setup.chunked.transcribe(recording, false, [&heard](int p) { heard << p; }));
    QCOMPARE(text, "read 1 read 3");
    QCOMPARE(reads, 3);
    QCOMPARE(heard, QList<int>({50, 100}));
    // Written down in full, the recording needs its journal no more.
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(setup.journalFolder()).entryList(QDir::Files), QStringList());
  }

  void withoutAModelNothingRuns() {
    Setup setup;
    try {
      // Without a model file installed, the run throws before any journal folder is made.
      awaitTask(setup.chunked.transcribeTimed(_recordings.of(3), true, nullptr));
      QFAIL("ran without a model");
    } catch (const StateError& error) {
      QCOMPARE(error.message(), WhisperTranscriber::kNoModelText);
    }
    QVERIFY(!QDir(setup.journalFolder()).exists());
  }

  // A recording whose length cannot be read is cut up to a guessed end; the pieces past its
  // real end come back empty and fail, and what was written down before them is the result.
  void pastAnUnmeasuredEndTheWordsSoFarCount() {
    const QString recording = _recordings.folder() + "/streamed.mkv";
    // Written as a live Matroska stream, so, as the next check confirms, its length can't be read.
    QVERIFY(MediaFixtures::ffmpeg({"-f", "lavfi", "-i", "sine=duration=40", "-ar", "16000", "-f", "matroska",
                                   "-live", "1"},
                                  recording));
    QVERIFY(!awaitTask(MinuteTranscriber::secondsOf(recording)));
    Setup setup;  // no model: a piece the first transcriber cannot answer fails
    FirstTranscriberDouble first;
    first.answer = [](int index, const QString& piece) -> MaybeWords {
      // Pieces cut past the real 40 s end hold under 1000 bytes and get no answer.
      if (QFileInfo(piece).size() < 1000) return std::nullopt;
      return Words{words(0, 1000, QStringLiteral("piece %1").arg(index))};
    };
    first.install();
    // Cut up to 90 s: the pieces at 0 and 30 s hold sound, the third, from 60 s, is empty and
    // fails, and the words of the first two are the result.
    const MaybeWords unmeasured = awaitTask(setup.chunked.transcribeRange(recording, milliseconds(90000), false, nullptr));
    QCOMPARE(unmeasured, MaybeWords(Words{words(0, 1000, "piece 0"), words(30000, 31000, "piece 1")}));
    QCOMPARE(first.lengths.size(), 3);

    // A measured recording has no such excuse.
    first.answer = [](int index, const QString&) -> MaybeWords {
      // Only the second piece fails.
      if (index == 1) return std::nullopt;
      return Words{};
    };
    first.lengths.clear();
    const MaybeWords measured = awaitTask(setup.chunked.transcribeRange(_recordings.of(62), milliseconds(62000), true, nullptr));
    // On a measured 62 s recording the failed second piece fails the whole run, after both pieces
    // were tried.
    QVERIFY(!measured);
    QCOMPARE(first.lengths.size(), 2);
  }
};

QTEST_GUILESS_MAIN(ChunkedTranscriberTest)
#include "chunked_transcriber_test.moc"
