/*
 * Tests how times travel from whisper tokens into sentence pieces, through hand edits and into
 * sentences, and out as SubRip and WebVTT subtitles. SentencePieces cuts a segment's tokens at
 * sentence ends and cuts long runs between words so that no piece lasts more than seven seconds.
 * EditedWords::keepTimes keeps the times of the stretches an edit left as they were.
 * TranscriptSentences joins pieces into sentences and finds the one heard at a given time.
 * Subtitles turns timed words into cues of at most seven seconds and 84 characters, and the files
 * written from them are checked by a strict local reader and by ffprobe.
 */
#include "media/edited_words.h"
#include "media/subtitles.h"
#include "media/transcript_sentences.h"
#include "transcriber/sentence_pieces.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono;

// Needed so QList<TimedWords> can be a QTest data column.
Q_DECLARE_METATYPE(QList<TimedWords>)

namespace {
// Builds timed words from millisecond numbers to keep the expected lists short.
TimedWords at(qint64 fromMs, qint64 toMs, const QString& text) {
  return TimedWords(milliseconds(fromMs), milliseconds(toMs), text);
}

// A whisper token: times in hundredths of a second, as whisper gives them.
WhisperToken token(qint64 from, qint64 to, const char* text) { return {from, to, QByteArray(text)}; }

// FFmpeg's own demuxer of the format reads the file: the number of cues it found, or -1.
int cuesReadByFfmpeg(const QString& file) {
  QProcess probe;
  // Counts the packets ffprobe reads from the stream and prints only the number, which is then
  // compared with the number of cues.
  probe.start("ffprobe", {"-v", "error", "-count_packets", "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0",
                          file});
  // Waits up to 30 seconds. A process that cannot start, times out or exits with an error gives
  // -1, which fails the comparison.
  if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return -1;
  bool ok = false;
  const int count = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toInt(&ok);
  return ok ? count : -1;
}

// Our own strict reading of the files: every cue's number (SRT), its time line in the
// format's own form with a start before its end, not before the cue before, and its text.
QString strictProblem(const QByteArray& file, bool vtt) {
  // A file ending in a newline splits into a final empty element; the loop bound below leaves it
  // out.
  QStringList lines = QString::fromUtf8(file).split('\n');
  if (vtt) {
    // The header must be WEBVTT followed by a blank line; both are dropped before the cues are
    // read.
    if (lines.value(0) != "WEBVTT" || !lines.value(1).isEmpty()) return "no WEBVTT header";
    lines = lines.mid(2);
  }
  if (!file.endsWith('\n')) return "no final newline";
  // Two-digit hours, minutes and seconds from 00 to 59, and three-digit milliseconds; a comma
  // separates the milliseconds in SRT and a dot in WebVTT.
  const QRegularExpression time(vtt ? R"(^(\d\d):([0-5]\d):([0-5]\d)\.(\d{3}) --> (\d\d):([0-5]\d):([0-5]\d)\.(\d{3})$)"
                                    : R"(^(\d\d):([0-5]\d):([0-5]\d),(\d{3}) --> (\d\d):([0-5]\d):([0-5]\d),(\d{3})$)");
  // Turns four captured groups into milliseconds: 00:01:02,345 gives ((0·60+1)·60+2)·1000+345 =
  // 62345.
  const auto ms = [](const QRegularExpressionMatch& m, int first) {
    return ((m.captured(first).toLongLong() * 60 + m.captured(first + 1).toLongLong()) * 60 +
            m.captured(first + 2).toLongLong()) * 1000 + m.captured(first + 3).toLongLong();
  };
  qint64 previous = 0;
  int cue = 0;
  // Each cue takes its number line (SRT only), a time line, exactly one text line and a blank line
  // after it.
  for (qsizetype i = 0; i + 1 < lines.size();) {
    ++cue;
    if (!vtt && lines[i++] != QString::number(cue)) return QString("cue %1 has no number").arg(cue);
    const QRegularExpressionMatch m = time.match(lines[i++]);
    if (!m.hasMatch()) return QString("cue %1: bad time line %2").arg(cue).arg(lines[i - 1]);
    const qint64 start = ms(m, 1), end = ms(m, 5);
    // Equal starts are allowed; a start after its own end, or before the previous cue's start, is
    // not.
    if (start > end || start < previous) return QString("cue %1 runs backwards").arg(cue);
    // The same seven-second limit the cue builder keeps.
    if (end - start > 7000) return QString("cue %1 lasts %2 ms").arg(cue).arg(end - start);
    previous = start;
    // Each text line must be non-empty and at most 84 characters long.
    if (lines[i].isEmpty() || lines[i].size() > 84) return QString("cue %1: text of %2").arg(cue).arg(lines[i].size());
    ++i;
    // Only the last cue may lack the blank line, and only when it ends the list.
    if (i < lines.size() && !lines[i++].isEmpty()) return QString("cue %1 has no blank line after it").arg(cue);
  }
  return {};
}
}  // namespace

// Timed words as whisper's tokens cut them, as a hand edit keeps them, as sentences on the
// card and as subtitles.
class TranscriptTimesTest : public QObject {
  Q_OBJECT
private slots:
  void segmentsAreCutAtSentenceEnds() {
    // Segment and token times are in hundredths of a second, so 100 becomes 1000 ms.
    WhisperSegment segment{100, 900, " Hello there. How are you? Fine, 3.5 thanks!", {}};
    segment.tokens = {token(100, 150, " Hello"), token(150, 220, " there"), token(220, 240, "."),
                      token(300, 350, " How"),   token(350, 380, " are"),   token(380, 420, " you"),
                      token(420, 430, "?"),      token(500, 560, " Fine"),  token(560, 570, ","),
                      token(600, 620, " 3"),     token(620, 625, "."),      token(625, 640, "5"),
                      token(700, 800, " thanks"), token(800, 880, "!")};
    // The dot in 3.5 has no space after it, so it ends no sentence. The commas end none either.
    // Each piece starts at its first token, so gaps stay open. The last piece runs to the
    // segment's end, 9000 ms, not to its last token at 8800 ms.
    const QList<TimedWords> expected{at(1000, 2400, "Hello there."), at(3000, 4300, "How are you?"),
                                     at(5000, 9000, "Fine, 3.5 thanks!")};
    QCOMPARE(SentencePieces::of(segment), expected);
  }

  void longSentencesAreCutBetweenWordsByTime() {
    // Twelve words a second apart: no stretch may outlast a cue.
    WhisperSegment segment{0, 1200, {}, {}};
    // Twelve one-second words with no sentence end: the cut falls at 7 s, giving 0–7 s and 7–12 s.
    for (int i = 0; i < 12; ++i) segment.tokens.append(token(i * 100, i * 100 + 100, " word"));
    const QList<TimedWords> pieces = SentencePieces::of(segment);
    QCOMPARE(pieces.size(), 2);
    QCOMPARE(pieces[0].start(), microseconds(0));
    QCOMPARE(pieces[0].end(), seconds(7));
    QCOMPARE(pieces[1].start(), seconds(7));
    QCOMPARE(pieces[1].end(), seconds(12));
    // A character split between two tokens comes out whole; no tokens keep the segment.
    WhisperSegment split{0, 100, " é", {token(0, 50, " \xc3"), token(50, 100, "\xa9")}};
    QCOMPARE(SentencePieces::of(split), QList<TimedWords>{at(0, 1000, "é")});
    // With no tokens the whole segment text becomes one piece, not cut at its sentence ends, timed
    // from 5 to 50 ms and from 10 to 100 ms.
    QCOMPARE(SentencePieces::of(WhisperSegment{5, 10, " Whole. Text.", {}}), QList<TimedWords>{at(50, 100, "Whole. Text.")});
  }

  void handEditsKeepTheTimesOfUnchangedStretches_data() {
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QList<TimedWords>>("expected");
    const TimedWords a = at(0, 1000, "One two."), b = at(1000, 2000, "Three four."), c = at(2000, 3000, "Five six.");
    // Differences of whitespace alone, a newline included, keep every time.
    QTest::addRow("unchanged, spaces aside") << "One  two.\nThree four. Five six." << QList<TimedWords>{a, b, c};
    QTest::addRow("a word changed") << "One two. Three for. Five six."
                                    << QList<TimedWords>{a, TimedWords::untimed("Three for."), c};
    QTest::addRow("a word added inside") << "One two. Three and four. Five six."
                                         << QList<TimedWords>{a, TimedWords::untimed("Three and four."), c};
    // A new sentence between two kept ones comes in untimed; the rest keep their times.
    QTest::addRow("words added between") << "One two. Hello. Three four. Five six."
                                         << QList<TimedWords>{a, TimedWords::untimed("Hello."), b, c};
    QTest::addRow("a stretch deleted") << "One two. Five six." << QList<TimedWords>{a, c};
    QTest::addRow("first and last changed") << "One. Three four. Six."
                                            << QList<TimedWords>{TimedWords::untimed("One."), b,
                                                                 TimedWords::untimed("Six.")};
    // Only stretches still in their first order keep times, so the sentence moved to the front
    // becomes untimed.
    QTest::addRow("moved") << "Five six. One two. Three four."
                           << QList<TimedWords>{TimedWords::untimed("Five six."), a, b};
    // An empty edit leaves no stretches at all.
    QTest::addRow("all gone") << "" << QList<TimedWords>{};
    QTest::addRow("rewritten") << "Something else entirely."
                               << QList<TimedWords>{TimedWords::untimed("Something else entirely.")};
  }
  void handEditsKeepTheTimesOfUnchangedStretches() {
    QFETCH(QString, edited);
    QFETCH(QList<TimedWords>, expected);
    const QList<TimedWords> before{at(0, 1000, "One two."), at(1000, 2000, "Three four."), at(2000, 3000, "Five six.")};
    const QList<TimedWords> after = EditedWords::keepTimes(before, edited);
    QCOMPARE(after, expected);
    // Whatever keepTimes returns must still agree with the edited text.
    QVERIFY(TimedWords::agree(after, edited));
  }

  void sentencesJoinStretchesAndFindTheOneHeard() {
    // The first piece has no sentence end, so it joins the second. The untimed piece forms a
    // sentence of its own, and the last piece is a sentence although it has no end mark.
    const QList<TimedWords> words{at(0, 7000, "A long sentence cut"), at(7000, 9000, "in two."),
                                  TimedWords::untimed("Edited."), at(9500, 10000, "Last one")};
    const QList<TranscriptSentence> sentences = TranscriptSentences::of(words);
    QCOMPARE(sentences.size(), 3);
    QCOMPARE(sentences[0].text, QString("A long sentence cut in two."));
    QCOMPARE(sentences[0].start, microseconds(0));
    QCOMPARE(sentences[0].end, seconds(9));
    QVERIFY(!sentences[1].timed());
    QCOMPARE(sentences[2].start, milliseconds(9500));
    // 8 s lies inside the first sentence, 0 to 9 s. 9.2 s lies in the gap before 9.5 s, where no
    // sentence is heard, and the untimed sentence is never matched.
    QCOMPARE(TranscriptSentences::heardAt(sentences, seconds(8)), std::optional<qsizetype>(0));
    QCOMPARE(TranscriptSentences::heardAt(sentences, milliseconds(9200)), std::nullopt);
    QCOMPARE(TranscriptSentences::heardAt(sentences, milliseconds(9700)), std::optional<qsizetype>(2));
    // A closing quote after the full stop still ends the sentence; a dot inside a number does not.
    QVERIFY(TranscriptSentences::endsSentence("He said “yes.”"));
    QVERIFY(!TranscriptSentences::endsSentence("3.5 and"));
  }

  void subtitleClocks_data() {
    QTest::addColumn<qint64>("us");
    QTest::addColumn<QByteArray>("srt");
    QTest::addColumn<QByteArray>("vtt");
    QTest::addRow("zero") << qint64(0) << QByteArray("00:00:00,000") << QByteArray("00:00:00.000");
    // 62,345,999 µs is written as 00:01:02,345: the last 999 µs are dropped, not rounded.
    QTest::addRow("truncated") << qint64(62'345'999) << QByteArray("00:01:02,345") << QByteArray("00:01:02.345");
    // 36,000,000,000 µs is ten hours, written in the two-digit hours field.
    QTest::addRow("hours") << qint64(36'000'000'000) << QByteArray("10:00:00,000") << QByteArray("10:00:00.000");
  }
  void subtitleClocks() {
    QFETCH(qint64, us);
    QFETCH(QByteArray, srt);
    QFETCH(QByteArray, vtt);
    QCOMPARE(Subtitles::clock(microseconds(us), ','), srt);
    QCOMPARE(Subtitles::clock(microseconds(us), '.'), vtt);
  }

  void cuesKeepWithinTheLimits() {
    const QString longText = QString("word ").repeated(40).trimmed();  // 199 characters
    // The 20-second stretch of 199 characters is too long in both time and text and must be cut
    // into several cues.
    const QList<TimedWords> words{at(1000, 3000, "Short one."), at(3000, 23000, longText),
                                  TimedWords::untimed("Changed by hand."), at(30000, 31000, "After.")};
    const QList<Subtitles::Cue> cues = Subtitles::cuesOf(words);
    QCOMPARE(cues.first(), (Subtitles::Cue{seconds(1), seconds(3), "Short one."}));
    QStringList texts;
    for (const Subtitles::Cue& cue : cues) {
      QVERIFY2(cue.end - cue.start <= seconds(7), qPrintable(cue.text));
      QVERIFY2(cue.text.size() <= 84, qPrintable(cue.text));
      texts << cue.text;
    }
    // Joining the cue texts with spaces gives back every word in order, so cutting loses nothing.
    QCOMPARE(texts.join(' '), "Short one. " + longText + " Changed by hand. After.");
    // The untimed words take the gap where they stood.
    const qsizetype changed = texts.indexOf("Changed by hand.");
    // The untimed words fill the gap from the previous end at 23 s to the next start at 30 s.
    QCOMPARE(cues[changed].start, seconds(23));
    QCOMPARE(cues[changed].end, seconds(30));
    // hasTimes is false when no word carries a time.
    QVERIFY(!Subtitles::hasTimes({TimedWords::untimed("No times.")}));
  }

  void subtitleFilesReadBackByFfmpeg_data() {
    QTest::addColumn<bool>("vtt");
    QTest::addRow("SubRip") << false;
    QTest::addRow("WebVTT") << true;
  }
  void subtitleFilesReadBackByFfmpeg() {
    QFETCH(bool, vtt);
    // The first text holds &, <, > and an arrow that a reader could take as markup or a time line.
    // The second lasts 62 seconds and must be cut. The third starts an hour in, so the hours field
    // is used.
    const QList<TimedWords> words{at(0, 1500, "Hello & <welcome> --> there."), at(2000, 64000, QString("ü ").repeated(100)),
                                  at(3'600'000, 3'601'000, "An hour in.")};
    const QList<Subtitles::Cue> cues = Subtitles::cuesOf(words);
    const QByteArray file = vtt ? Subtitles::webVtt(words) : Subtitles::srt(words);
    // An empty string from the strict reader means no problem was found.
    QCOMPARE(strictProblem(file, vtt), QString());
    QTemporaryDir folder;
    // The quotes in the file name reach ffprobe as part of one argument, since QProcess passes
    // arguments without a shell.
    const QString path = folder.path() + (vtt ? "/talk 'one'.vtt" : "/talk 'one'.srt");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file) == file.size());
    out.close();
    // ffprobe must find exactly one packet for each cue the builder made.
    QCOMPARE(cuesReadByFfmpeg(path), int(cues.size()));
  }
};

QTEST_GUILESS_MAIN(TranscriptTimesTest)
#include "transcript_times_test.moc"
