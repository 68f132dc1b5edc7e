/*
 * Transcribes parts of a recording by having ffmpeg cut them into 16 kHz mono WAV scratch files
 * and handing each file to a recogniser. A piece is first offered to an optional first transcriber
 * held in a process-wide slot; when that is unset, fails or gives none, the whisper transcriber is
 * asked, which falls back from timed words to plain text spread over the whole piece. Answers
 * carry times relative to the piece; placed() clamps them to the piece and shifts them by its
 * start. Alongside, the code reads a recording's length from ffmpeg's description of its input and
 * formats the times that ffmpeg and the logs need.
 */
#include "transcriber/minute_transcriber.h"

#include "base/debug_log.h"
#include "base/scratch_file.h"
#include "base/scratch_folder.h"
#include "base/state_error.h"
#include "platform/ffmpeg_runner.h"
#include "transcriber/whisper_transcriber.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {
// A function-local static, so the slot exists from first use and is shared by every call;
// setFirstTranscriber replaces what it holds.
PieceTranscriber& firstTranscriberSlot() {
  static PieceTranscriber slot;
  return slot;
}

QString piecePathFor(milliseconds start) {
  // The current microsecond count and the piece's start both go into the name, making a clash
  // between pieces cut by different calls unlikely.
  const auto now = std::chrono::duration_cast<microseconds>(std::chrono::system_clock::now().time_since_epoch());
  return ScratchFolder::path() + QStringLiteral("/piece_%1_%2.wav").arg(now.count()).arg(start.count());
}

// A failing first transcriber counts as no answer.
QCoro::Task<std::optional<QList<TimedWords>>> askFirst(PieceTranscriber first, QString piece, milliseconds start,
                                                      milliseconds length) {
  try {
    // An answer of none or an empty list from the first transcriber is passed on unchanged; only a
    // throw is turned into none.
    co_return co_await first(piece, length);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("first transcriber at ") + MinuteTranscriber::durationText(start), error);
  }
  co_return std::nullopt;
}

// Timed words when the recogniser gives them; when it cannot, its whole text spread over
// the piece. None when transcription cannot run.
QCoro::Task<std::optional<QList<TimedWords>>> askWhisper(WhisperTranscriber& whisper, QString piece,
                                                        milliseconds length) {
  // Any reported problem means transcription cannot run, so the piece gets none before anything is
  // tried.
  const std::optional<QString> reason = co_await whisper.problem();
  if (reason) co_return std::nullopt;
  // A StateError from the timed call sends it on to plain text; any other exception reaches the
  // caller.
  try {
    co_return co_await whisper.transcribeTimed(piece);
  } catch (const StateError&) {
  }
  const QString text = co_await whisper.transcribe(piece);
  // Empty text gives an empty answer rather than none.
  if (text.isEmpty()) co_return QList<TimedWords>();
  // One TimedWords spans the whole piece from zero to its length; placed() later shifts it by the
  // piece's start.
  co_return QList<TimedWords>{TimedWords(microseconds(0), length, text)};
}
}  // namespace

std::optional<double> MinuteTranscriber::durationIn(const QString& description) {
  // Example: "Duration: 01:02:03.50" gives 3600 + 120 + 3.5 = 3723.5 seconds. A description
  // without this form, such as "Duration: N/A", gives none.
  static const QRegularExpression pattern(QStringLiteral(R"(Duration: (\d+):(\d+):(\d+(?:\.\d+)?))"));
  const QRegularExpressionMatch match = pattern.match(description);
  if (!match.hasMatch()) return std::nullopt;
  bool hoursRead = false, minutesRead = false, secondsRead = false;
  const double seconds = match.captured(1).toLongLong(&hoursRead) * 3600.0 +
                         match.captured(2).toLongLong(&minutesRead) * 60.0 +
                         match.captured(3).toDouble(&secondsRead);
  if (!hoursRead || !minutesRead || !secondsRead) {
    throw std::runtime_error("unreadable duration: " + match.captured(0).toStdString());
  }
  // A zero length is treated as unknown, like a missing one.
  if (seconds <= 0) return std::nullopt;
  return seconds;
}

QCoro::Task<std::optional<double>> MinuteTranscriber::secondsOf(QString path) {
  try {
    // ffmpeg describes its input on the error stream and then fails for want of an
    // output; the exit code says nothing here, but a run that never got that far (missing,
    // killed) described nothing.
    QStringList arguments{QStringLiteral("-i"), path};
    const FfmpegRun run = co_await FfmpegRunner::background().run(arguments);
    if (!run.endedByItself()) throw std::runtime_error(run.failure().toStdString());
    // durationIn may throw on an unreadable field; the catch below turns that, like a failed run,
    // into none with a log line.
    co_return durationIn(run.log);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("length of"), QString::fromUtf8(error.what()));
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<QList<TimedWords>>> MinuteTranscriber::transcribePiece(QString path, milliseconds start,
                                                                              milliseconds length) {
  // Uses the shared whisper instance; the overload below takes a caller's own.
  return transcribePiece(std::move(path), start, length, WhisperTranscriber::instance());
}

QCoro::Task<std::optional<QList<TimedWords>>> MinuteTranscriber::transcribePiece(QString path, milliseconds start,
                                                                              milliseconds length,
                                                                              WhisperTranscriber& whisper) {
  // Without a first transcriber, whisper is the only recogniser, so a problem it reports means
  // nothing is cut at all; with one, cutting goes ahead since the first may still answer.
  if (!firstTranscriber()) {
    const std::optional<QString> reason = co_await whisper.problem();
    if (reason) co_return std::nullopt;
  }
  // Removed when this call ends, or when the program closes in the middle of it.
  QList<PieceTime> one;
  one.append(PieceTime{start, length});
  // The ScratchFile owners live in cut until this coroutine ends, so the piece file exists for the
  // whole transcription.
  const std::optional<std::vector<std::unique_ptr<ScratchFile>>> cut = co_await cutPieces(path, one);
  // None from cutting (the run was stopped) and an empty list (ffmpeg failed or wrote nothing)
  // both end in none here.
  if (!cut || cut->empty()) co_return std::nullopt;
  co_return co_await transcribeCutPiece(cut->front()->path(), start, length, whisper);
}

QCoro::Task<std::optional<std::vector<std::unique_ptr<ScratchFile>>>> MinuteTranscriber::cutPieces(
    QString path, QList<PieceTime> pieces) {
  std::vector<std::unique_ptr<ScratchFile>> files;
  // An empty request gives an empty list without running ffmpeg.
  if (pieces.isEmpty()) co_return files;
  QStringList paths;
  for (const PieceTime& piece : pieces) {
    // Each piece path is given a ScratchFile owner before ffmpeg runs, so every path is owned from
    // the start.
    files.push_back(std::make_unique<ScratchFile>(piecePathFor(piece.start), QStringLiteral("transcribe piece")));
    paths << files.back()->path();
  }
  // One piece uses the plain seek-and-convert arguments; several share one decode through the
  // filter graph built by piecesArguments.
  const QStringList arguments = pieces.size() == 1
                                    ? pieceArguments(path, pieces.front().start, pieces.front().length, paths.front())
                                    : piecesArguments(path, pieces, paths);
  // Read before the run, so a change afterwards shows that scratch files were cleared while ffmpeg
  // ran.
  const int clearings = ScratchFile::clearings();
  const FfmpegRun cut = co_await FfmpegRunner::background().run(arguments);
  const QString context = QStringLiteral("transcribe piece at ") + durationText(pieces.front().start);
  if (!cut.succeeded()) {
    debugLog(context, cut.failure());
    // A run that started but did not end by itself was stopped from outside and gives none; one
    // that failed on its own, or never started, gives an empty list.
    if (cut.started && !cut.endedByItself()) co_return std::nullopt;
    co_return std::vector<std::unique_ptr<ScratchFile>>();
  }
  // Pieces removed by the program closing mean the run was cut short, not that ffmpeg failed.
  if (ScratchFile::clearings() != clearings) co_return std::nullopt;
  // Every piece must exist; a single missing one turns the whole result into an empty list.
  for (const QString& piece : paths) {
    if (QFileInfo::exists(piece)) continue;
    debugLog(context, QStringLiteral("ffmpeg wrote no piece"));
    co_return std::vector<std::unique_ptr<ScratchFile>>();
  }
  co_return files;
}

QCoro::Task<std::optional<QList<TimedWords>>> MinuteTranscriber::transcribeCutPiece(QString piecePath,
                                                                                 milliseconds start,
                                                                                 milliseconds length,
                                                                                 WhisperTranscriber& whisper) {
  // A copy, so a setFirstTranscriber call during the awaits does not change which transcriber this
  // piece uses.
  const PieceTranscriber first = firstTranscriber();
  try {
    std::optional<QList<TimedWords>> answer;
    if (first) answer = co_await askFirst(first, piecePath, start, length);
    // Whisper is asked only when the first gave none, whether by throwing or by answering none.
    if (!answer) answer = co_await askWhisper(whisper, piecePath, length);
    if (!answer) co_return std::nullopt;
    co_return placed(*answer, start, length);
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("transcribe piece at ") + durationText(start), error);
  }
  co_return std::nullopt;
}

QList<TimedWords> MinuteTranscriber::placed(const QList<TimedWords>& answer, milliseconds start,
                                            milliseconds length) {
  // Each word's times are clamped to [0, length] and then shifted by start. Example: start 60000
  // ms and length 30000 ms turn words at 29.5 s to 31 s into 89.5 s to 90 s.
  const microseconds end = length;
  QList<TimedWords> kept;
  for (const TimedWords& words : answer) {
    const QString text = WhisperTranscriber::tidy(words.text());
    // Words that tidy to nothing are dropped.
    if (text.isEmpty()) continue;
    const microseconds from = std::clamp(words.start(), microseconds(0), end);
    // The end is taken as at least the start, so reversed times become an empty span at the start.
    const microseconds to = std::clamp(std::max(words.start(), words.end()), microseconds(0), end);
    kept.append(TimedWords(from + start, to + start, text));
  }
  return kept;
}

QString MinuteTranscriber::textOf(const QList<TimedWords>& words) {
  QStringList texts;
  for (const TimedWords& each : words) texts.append(each.text());
  // Joined with spaces and trimmed, so empty first or last items leave no spaces at the ends.
  return texts.join(QLatin1Char(' ')).trimmed();
}

const PieceTranscriber& MinuteTranscriber::firstTranscriber() { return firstTranscriberSlot(); }

void MinuteTranscriber::setFirstTranscriber(PieceTranscriber transcriber) {
  firstTranscriberSlot() = std::move(transcriber);
}

QString MinuteTranscriber::secondsText(milliseconds time) {
  // Seconds with three decimals for ffmpeg's -ss and -t: 61005 ms gives 61.005.
  return QStringLiteral("%1.%2").arg(time.count() / 1000).arg(time.count() % 1000, 3, 10, QLatin1Char('0'));
}

QString MinuteTranscriber::durationText(microseconds time) {
  const qint64 us = time.count();
  // Unpadded hours, then two-digit minutes and seconds and six-digit microseconds: 3723500000 µs
  // gives 1:02:03.500000.
  return QStringLiteral("%1:%2:%3.%4")
      .arg(us / 3'600'000'000)
      .arg(us / 60'000'000 % 60, 2, 10, QLatin1Char('0'))
      .arg(us / 1'000'000 % 60, 2, 10, QLatin1Char('0'))
      .arg(us % 1'000'000, 6, 10, QLatin1Char('0'));
}

QStringList MinuteTranscriber::piecesArguments(const QString& path, const QList<PieceTime>& pieces,
                                               const QStringList& piecePaths) {
  // The span is sought on the input side and brought to 16 kHz mono once; each piece is then
  // trimmed from it to the sample. Trimming on each output instead would resample the whole
  // span once for every piece.
  const milliseconds from = pieces.front().start;
  // The span runs from the first piece's start to the last piece's end, so the pieces must come in
  // start order.
  const milliseconds to = pieces.back().start + pieces.back().length;
  // Sample offsets within the span at 16 samples per millisecond: a piece starting 30000 ms into
  // the span begins at sample 480000.
  const auto sampleAt = [from](milliseconds time) { return QString::number((time - from).count() * 16); };
  // asplit makes one copy of the converted stream per piece, labelled s0, s1 and so on by the loop
  // below.
  QString graph = QStringLiteral("[0:a:0]aformat=sample_rates=16000:channel_layouts=mono,asplit=%1").arg(pieces.size());
  for (qsizetype i = 0; i < pieces.size(); ++i) graph += QStringLiteral("[s%1]").arg(i);
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    const PieceTime& piece = pieces.at(i);
    // Each copy is trimmed to its own sample range on its own, so pieces may overlap or leave gaps
    // between them.
    graph += QStringLiteral(";[s%1]atrim=start_sample=%2:end_sample=%3[p%1]")
                 .arg(QString::number(i), sampleAt(piece.start), sampleAt(piece.start + piece.length));
  }
  QStringList arguments{QStringLiteral("-y"), QStringLiteral("-ss"), secondsText(from), QStringLiteral("-t"),
                        secondsText(to - from), QStringLiteral("-i"), path, QStringLiteral("-filter_complex"), graph};
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    // Each trimmed stream pN goes to its own output file, in the order of piecePaths.
    arguments += QStringList{QStringLiteral("-map"), QStringLiteral("[p%1]").arg(i), piecePaths.at(i)};
  }
  return arguments;
}

QStringList MinuteTranscriber::pieceArguments(const QString& path, milliseconds start, milliseconds length,
                                              const QString& piecePath) {
  // -ss before -i seeks in the input, so a piece deep in a long recording is cut without
  // decoding what comes before it.
  return {QStringLiteral("-y"), QStringLiteral("-ss"), secondsText(start), QStringLiteral("-t"),
          secondsText(length), QStringLiteral("-i"), path, QStringLiteral("-vn"), QStringLiteral("-ac"),
          QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("16000"), piecePath};
}
