/*
 * Tests MinuteTranscriber: reading ffmpeg's Duration line, measuring real files, building the
 * piece-cutting command line, cutting several pieces in one run, and transcribing a piece through
 * an installable first transcriber with whisper as the fallback. FirstTranscriberDouble takes the
 * first-transcriber slot and records each piece's length and WAV header format, read by formatOf.
 * After every test, cleanup empties that slot and the log sink and requires that no piece_* file
 * is left, so every path through transcribePiece must remove the pieces it cut. Several tests
 * capture log lines to check the exact text a failure leaves.
 */
#include "base/debug_log.h"
#include "base/scratch_folder.h"
#include "base/state_error.h"
#include "platform/child_process.h"
#include "platform/ffmpeg_runner.h"
#include "platform/standard_folders.h"
#include "platform/whisper/whisper_wav.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/whisper_doubles.h"
#include "transcriber/minute_transcriber.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

using namespace std::chrono;

namespace {
// Piece files wherever they might be: the scratch folder, or the shared temporary folder.
QStringList pieceFiles() {
  // Both folders are listed and joined, so a leftover piece in either one makes cleanup's
  // empty-list comparison fail.
  return QDir(ScratchFolder::path()).entryList({"piece_*"}, QDir::Files) +
         QDir(StandardFolders::instance().temporary()).entryList({"piece_*"}, QDir::Files);
}

// What a piece file is: sample rate, channels and seconds of 16-bit sound, from its header.
struct PieceFormat {
  int sampleRate = 0;
  int channels = 0;
  double seconds = 0;
};
// Reads fixed offsets of a canonical RIFF header: channels at byte 22 and sample rate at byte 24.
// Seconds come from the data chunk's size, divided by 2 bytes per sample times channels times
// rate; for example, 64000 bytes, mono, at 16000 Hz gives 64000 / (2 × 1 × 16000) = 2.0 s. A file
// that cannot be opened gives all zeros.
PieceFormat formatOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  PieceFormat format;
  format.channels = qFromLittleEndian<quint16>(bytes.constData() + 22);
  format.sampleRate = int(qFromLittleEndian<quint32>(bytes.constData() + 24));
  // The first occurrence of the bytes "data" is taken as the chunk tag; its 32-bit size follows
  // directly.
  const qsizetype data = bytes.indexOf("data");
  // Seconds stay 0 when there is no data chunk, which also avoids dividing by a zero rate or
  // channel count.
  if (data < 0 || format.sampleRate == 0 || format.channels == 0) return format;
  format.seconds = double(qFromLittleEndian<quint32>(bytes.constData() + data + 4)) /
                   (2.0 * format.channels * format.sampleRate);
  return format;
}

// Stands for the device's recogniser in the first-transcriber slot: answers as told and
// notes what it was given.
struct FirstTranscriberDouble {
  // An empty word list means the piece was heard and held nothing. Returning nullopt instead means
  // no answer, which sends the piece on to whisper.
  std::function<MaybeWords()> answer = [] { return MaybeWords(Words()); };
  QList<PieceFormat> pieces;
  QList<qint64> lengths;

  // The lambda captures this, so the double must outlive its use; cleanup resets the slot to
  // nullptr. The format is read during the call, while the piece file still exists.
  void install() {
    MinuteTranscriber::setFirstTranscriber(
        [this](QString piece, milliseconds length) -> QCoro::Task<MaybeWords> {
          pieces << formatOf(piece);
          lengths << length.count();
          co_return answer();
        });
  }
};
}  // namespace

class MinuteTranscriberTest : public QObject {
  Q_OBJECT
  QTemporaryDir _dir;
  // Made once in initTestCase and shared by the tests that only need some sound.
  QString _recording;  // four seconds of tone

private slots:
  void initTestCase() {
    _recording = _dir.path() + "/four seconds.m4a";
    QVERIFY(MediaFixtures::tone(_recording, 4));
  }
  // Runs after each test function, including one that failed.
  void cleanup() {
    MinuteTranscriber::setFirstTranscriber(nullptr);
    setDebugLogSink(nullptr);
    QCOMPARE(pieceFiles(), QStringList());
  }

  void durationIn_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<double>("seconds");  // -1: none
    // 00:01:05.50 is 60 + 5.5 = 65.5 s, and 01:02:05 is 3600 + 120 + 5 = 3725 s. N/A, a zero
    // length, or no Duration line all give none, and only the first Duration line counts.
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
    // value_or(-1) maps "none" to the table's -1.
    QCOMPARE(MinuteTranscriber::durationIn(description).value_or(-1), seconds);
  }

  void secondsOfRealFiles() {
    QTemporaryDir temp;
    // The name holds quotes, a $(...) command and non-ASCII characters. The check that no file x
    // appears shows the path reached ffmpeg as a plain argument, not through a shell.
    const QString odd = temp.path() + "/a \"quoted\" $(touch x); ü 🎤.m4a";
    QVERIFY(MediaFixtures::tone(odd, 2.5));
    const QString wav = temp.path() + "/short.wav";
    QVERIFY(MediaFixtures::tone(wav, 0.75));
    const QString pictures = temp.path() + "/pictures.mjpeg";
    QVERIFY(MediaFixtures::ffmpeg({"-f", "lavfi", "-i", "testsrc=d=1:s=32x32", "-f", "mjpeg"}, pictures));

    QVERIFY(qAbs(awaitTask(MinuteTranscriber::secondsOf(odd)).value_or(0) - 2.5) < 0.05);
    QCOMPARE(awaitTask(MinuteTranscriber::secondsOf(wav)).value_or(0), 0.75);
    // A picture-only stream reports Duration: N/A, which gives none.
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
    // PATH then names only the temporary folder, which holds just the wav, so no ffmpeg can be
    // found. PATH is restored before any check, so a failing check cannot leave it broken for
    // later tests.
    qputenv("PATH", temp.path().toLocal8Bit());
    const std::optional<double> seconds = awaitTask(MinuteTranscriber::secondsOf(wav));
    qputenv("PATH", path);
    setDebugLogSink(nullptr);
    QVERIFY(!seconds);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("length of: ") && lines.first().contains("ffmpeg"), qPrintable(lines.first()));
  }

  // ffmpeg killed while it describes the file (the program closing) has described nothing.
  void secondsOfAKilledRunLogsAndGivesNone() {
    QTemporaryDir temp;
    const QString silentPipe = temp.path() + "/nobody writes here.wav";
    // A FIFO that nobody writes to keeps ffmpeg blocked while opening it, so the run stays alive
    // until it is killed.
    QVERIFY(::mkfifo(QFile::encodeName(silentPipe).constData(), 0600) == 0);
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    QCoro::Task<std::optional<double>> measuring = MinuteTranscriber::secondsOf(silentPipe);
    // Waits up to 10 s until the background runner reports the run, so killAll hits a running
    // ffmpeg rather than one not yet started.
    QTRY_COMPARE_WITH_TIMEOUT(FfmpegRunner::background().runningCount(), 1, 10000);
    ChildProcess::killAll();
    const std::optional<double> seconds = awaitTask(std::move(measuring));
    setDebugLogSink(nullptr);
    QVERIFY(!seconds);
    QCOMPARE(lines, QStringList{"length of: ffmpeg was killed"});
  }

  void pieceCommandLine() {
    // -ss and -t come before -i, so ffmpeg seeks in the input. 30000 ms prints as "30.000" and
    // 12345 ms as "12.345". -vn drops any video, and -y overwrites an existing piece.
    QCOMPARE(MinuteTranscriber::pieceArguments("/r/a b.m4a", milliseconds(30000), milliseconds(12345), "/t/p.wav"),
             QStringList({"-y", "-ss", "30.000", "-t", "12.345", "-i", "/r/a b.m4a", "-vn", "-ac", "1", "-ar",
                          "16000", "/t/p.wav"}));
    QCOMPARE(MinuteTranscriber::secondsText(milliseconds(5)), "0.005");
    QCOMPARE(MinuteTranscriber::durationText(microseconds(30'000'000)), "0:00:30.000000");
    // 3'723'000'042 µs is 1 h, 2 min, 3 s and 42 µs, printed as hours without padding and
    // microseconds to six digits.
    QCOMPARE(MinuteTranscriber::durationText(microseconds(3'723'000'042)), "1:02:03.000042");
  }

  // Pieces cut together in one run each hold their own stretch, to the sample, also when a
  // piece between them is left out (the journal has it). The recording is a tone that grows
  // louder every two seconds, so a piece's first and last tenth of a second say where it was
  // cut from.
  void severalPiecesAreCutInOneRun_data() {
    QTest::addColumn<QList<qint64>>("startsAndLengths");
    QTest::addRow("in a row") << QList<qint64>{0, 2000, 2000, 2000, 4000, 2000};
    QTest::addRow("one left out") << QList<qint64>{0, 2000, 4000, 2000, 6000, 3000};
    QTest::addRow("from the middle, across stretches") << QList<qint64>{3000, 1000, 6000, 4000, 12500, 3500};
  }
  void severalPiecesAreCutInOneRun() {
    QFETCH(QList<qint64>, startsAndLengths);
    const QString recording = _dir.path() + "/louder every two seconds.m4a";
    if (!QFile::exists(recording)) {
      // The amplitude is (1 + floor(t/2)) / 10: 0.1 for the first two seconds, then 0.2, and so on
      // up to 0.8 for 14–16 s. The file is made once and reused by every data row.
      QVERIFY(MediaFixtures::ffmpeg({"-f", "lavfi", "-i", "aevalsrc=sin(2*PI*440*t)*(1+floor(t/2))/10:s=44100:d=16",
                                     "-c:a", "aac", "-b:a", "128k"},
                                    recording));
    }
    // The same formula in milliseconds; for example, 3150 ms gives (1 + 1) / 10 = 0.2.
    const auto loudnessAt = [](qint64 ms) { return (1 + ms / 2000) / 10.0; };
    // The loudest sample among `count` from `from`.
    const auto peakOf = [](const std::vector<float>& samples, size_t from, size_t count) {
      float peak = 0;
      for (size_t i = from; i < std::min(samples.size(), from + count); ++i) peak = std::max(peak, std::abs(samples[i]));
      return double(peak);
    };
    QList<PieceTime> pieces;
    // The list is read as start/length pairs; a trailing odd value would be ignored.
    for (qsizetype i = 0; i + 1 < startsAndLengths.size(); i += 2) {
      pieces.append({milliseconds(startsAndLengths[i]), milliseconds(startsAndLengths[i + 1])});
    }
    const auto cut = awaitTask(MinuteTranscriber::cutPieces(recording, pieces));
    QVERIFY(cut);
    QCOMPARE(qsizetype(cut->size()), pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      const PieceTime& piece = pieces.at(i);
      const QString path = cut->at(size_t(i))->path();
      QCOMPARE(formatOf(path).sampleRate, 16000);
      QCOMPARE(formatOf(path).channels, 1);
      const std::vector<float> samples = readWhisperWav(path);
      // At 16 kHz a piece must hold exactly 16 samples per millisecond, for example 2000 ms gives
      // 32000 samples.
      QCOMPARE(qint64(samples.size()), piece.length.count() * 16);
      const qint64 end = (piece.start + piece.length).count();
      // A tenth of a second from each end, clear of the encoder's ringing at a step.
      const double first = peakOf(samples, 1600, 1600);
      // The windows span 0.1–0.2 s from the start and 0.2–0.1 s before the end, so they are
      // checked against the loudness 150 ms inside each end. For the 12500 + 3500 piece,
      // loudnessAt(12650) is 0.7 and loudnessAt(15850) is 0.8.
      const double last = peakOf(samples, samples.size() - 3200, 1600);
      QVERIFY2(std::abs(first - loudnessAt(piece.start.count() + 150)) < 0.03, qPrintable(QString::number(first)));
      QVERIFY2(std::abs(last - loudnessAt(end - 150)) < 0.03, qPrintable(QString::number(last)));
    }
  }

  void textOf() {
    // Each word's text is trimmed and the texts are joined with single spaces; no words give an
    // empty string.
    QCOMPARE(MinuteTranscriber::textOf({}), "");
    QCOMPARE(MinuteTranscriber::textOf({words(0, 1, "a"), words(1, 2, "b")}), "a b");
    QCOMPARE(MinuteTranscriber::textOf({words(0, 1, " a"), words(1, 2, "b ")}), "a b");
  }

  // The first transcriber answers for a piece from 1 s to 3 s.
  void pieceWordsArePlacedInTheRecording_data() {
    QTest::addColumn<Words>("answer");
    QTest::addColumn<Words>("placed");
    // The answer is shifted by the piece's 1000 ms start and clamped to 1000–3000. For example,
    // -300 becomes 1000, 2200 + 1000 becomes 3000, and an end before its start is raised to the
    // start (700 → 1700 → 2500). Bracketed tags are removed, spaces collapse, emptied entries are
    // dropped, and the order is kept rather than sorted.
    QTest::addRow("inside") << Words{words(200, 900, "hello")} << Words{words(1200, 1900, "hello")};
    QTest::addRow("ends past the piece") << Words{words(0, 2200, "a")} << Words{words(1000, 3000, "a")};
    QTest::addRow("negative start") << Words{words(-300, 500, "a")} << Words{words(1000, 1500, "a")};
    QTest::addRow("end before start") << Words{words(1500, 700, "a")} << Words{words(2500, 2500, "a")};
    QTest::addRow("starts past the piece") << Words{words(2500, 2600, "a")} << Words{words(3000, 3000, "a")};
    QTest::addRow("tidied, tags dropped, order kept")
        << Words{words(1500, 1800, " late  [MUSIC] words "), words(0, 100, "[BLANK_AUDIO]"), words(0, 100, "early")}
        << Words{words(2500, 2800, "late words"), words(1000, 1100, "early")};
    QTest::addRow("nothing heard") << Words{} << Words{};
  }
  void pieceWordsArePlacedInTheRecording() {
    QFETCH(Words, answer);
    QFETCH(Words, placed);
    FirstTranscriberDouble first;
    first.answer = [answer] { return MaybeWords(answer); };
    first.install();
    // The empty call list of the whisper script proves whisper was never consulted.
    WhisperFixture whisper;  // no model: only the first transcriber can answer
    const MaybeWords result =
        awaitTask(MinuteTranscriber::transcribePiece(_recording, milliseconds(1000), milliseconds(2000), whisper.whisper));
    QVERIFY(result.has_value());
    QCOMPARE(*result, placed);
    QCOMPARE(first.lengths, QList<qint64>{2000});
    QCOMPARE(first.pieces.first().sampleRate, 16000);
    QCOMPARE(first.pieces.first().channels, 1);
    QVERIFY(qAbs(first.pieces.first().seconds - 2.0) < 0.01);
    QVERIFY(whisper.script->calls.isEmpty());
  }

  void withoutAnAnswerWhisperWritesThePieceDown() {
    FirstTranscriberDouble first;
    first.answer = [] { return std::nullopt; };
    first.install();
    WhisperFixture whisper;
    QVERIFY(whisper.installModelFile());
    // The piece starts at 2000 ms, so 100–400 is placed at 2100–2400, with the tag removed.
    whisper.script->timed = [](const QString&) { return Words{words(100, 400, "[MUSIC] hi")}; };
    const MaybeWords timed =
        awaitTask(MinuteTranscriber::transcribePiece(_recording, milliseconds(2000), milliseconds(2000), whisper.whisper));
    QCOMPARE(timed, MaybeWords(Words{words(2100, 2400, "hi")}));

    // A recogniser that cannot give timings still gives its text, over the whole piece.
    whisper.script->timed = [](const QString&) -> Words {
      throw StateError("The transcriber could not read the recording.");
    };
    whisper.script->text = [](const QString&) { return QStringLiteral("all of it"); };
    const MaybeWords whole =
        awaitTask(MinuteTranscriber::transcribePiece(_recording, milliseconds(2000), milliseconds(1500), whisper.whisper));
    QCOMPARE(whole, MaybeWords(Words{words(2000, 3500, "all of it")}));
    whisper.script->text = [](const QString&) { return QStringLiteral("[BLANK_AUDIO]"); };
    const MaybeWords silent =
        awaitTask(MinuteTranscriber::transcribePiece(_recording, milliseconds(0), milliseconds(1500), whisper.whisper));
    QCOMPARE(silent, MaybeWords(Words{}));
    // Five calls in total: one timed call, then a timed call and a text call for each of the last
    // two pieces.
    QCOMPARE(whisper.script->calls.size(), 5);
    QVERIFY(whisper.script->calls.first().startsWith("timed " + ScratchFolder::path() + "/piece_"));
    QVERIFY(whisper.script->calls.first().endsWith("_2000.wav"));
  }

  void failuresGiveNoneAndAreLogged() {
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    FirstTranscriberDouble first;
    // Both recognisers fail, so two lines are logged, each prefixed with durationText of the
    // piece's start, and the result is none.
    first.answer = []() -> MaybeWords { throw std::runtime_error("device gone"); };
    first.install();
    WhisperFixture whisper;
    QVERIFY(whisper.installModelFile());
    whisper.script->timed = [](const QString&) -> Words { throw std::runtime_error("out of memory"); };
    const MaybeWords result =
        awaitTask(MinuteTranscriber::transcribePiece(_recording, milliseconds(1000), milliseconds(2000), whisper.whisper));
    QVERIFY(!result);
    QCOMPARE(lines, QStringList({"first transcriber at 0:00:01.000000: device gone",
                                 "transcribe piece at 0:00:01.000000: out of memory"}));

    // No model, no first transcriber: nothing is cut at all.
    MinuteTranscriber::setFirstTranscriber(nullptr);
    WhisperFixture noModel;
    // With neither recogniser available, the result is none before whisper's script is ever
    // called.
    QVERIFY(!awaitTask(MinuteTranscriber::transcribePiece(_recording, milliseconds(0), milliseconds(2000), noModel.whisper)));
    QVERIFY(noModel.script->calls.isEmpty());

    // A recording ffmpeg cannot read.
    first.answer = [] { return MaybeWords(Words{words(0, 1, "never")}); };
    first.install();
    // Cleared because the earlier call recorded 2000, so the following emptiness check concerns
    // only the broken file.
    first.lengths.clear();
    QVERIFY(MediaFixtures::bytes(_dir.path() + "/broken.m4a", "not sound"));
    QVERIFY(!awaitTask(MinuteTranscriber::transcribePiece(_dir.path() + "/broken.m4a", milliseconds(0),
                                                          milliseconds(2000), whisper.whisper)));
    // Cutting fails first, so the first transcriber never receives a piece.
    QVERIFY(first.lengths.isEmpty());
  }

  void withoutFfmpegNothingIsLeft() {
    QStringList lines;
    setDebugLogSink([&lines](const QString& line) { lines << line; });
    WhisperFixture whisper;
    QVERIFY(whisper.installModelFile());
    NoFfmpegOnPath noFfmpeg;
    QVERIFY(!awaitTask(MinuteTranscriber::transcribePiece(_recording, milliseconds(0), milliseconds(2000), whisper.whisper)));
    QVERIFY(lines.isEmpty());  // the FFmpeg problem is known before anything runs

    // With a first transcriber installed, the missing ffmpeg surfaces as one log line under
    // "transcribe piece at", and still no piece is handed over.
    FirstTranscriberDouble first;
    first.install();
    QVERIFY(!awaitTask(MinuteTranscriber::transcribePiece(_recording, milliseconds(0), milliseconds(2000), whisper.whisper)));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("transcribe piece at 0:00:00.000000: ffmpeg"), qPrintable(lines.first()));
    QVERIFY(first.lengths.isEmpty());
  }

  void oddRecordingNamesAreCut() {
    // An apostrophe, quotes and a $(touch pwned) command; the final check shows no shell ran it,
    // neither in the current folder nor beside the recording.
    const QString odd = _dir.path() + "/it's a \"quoted\" $(touch pwned) ü 🎤.m4a";
    QVERIFY(QFile::copy(_recording, odd));
    FirstTranscriberDouble first;
    first.answer = [] { return MaybeWords(Words{words(0, 500, "odd")}); };
    first.install();
    WhisperFixture whisper;
    const MaybeWords result =
        awaitTask(MinuteTranscriber::transcribePiece(odd, milliseconds(500), milliseconds(3000), whisper.whisper));
    // Words 0–500 in a piece starting at 500 ms are placed at 500–1000.
    QCOMPARE(result, MaybeWords(Words{words(500, 1000, "odd")}));
    QVERIFY(qAbs(first.pieces.first().seconds - 3.0) < 0.01);
    QVERIFY(!QFile::exists("pwned") && !QFile::exists(_dir.path() + "/pwned"));
  }
};

// Builds a QCoreApplication without a GUI and runs every private slot of the test class.
QTEST_GUILESS_MAIN(MinuteTranscriberTest)
#include "minute_transcriber_test.moc"
