#pragma once

#include "base/scratch_file.h"
#include "media/timed_words.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class WhisperTranscriber;

// Where a piece lies in its recording.
struct PieceTime {
  std::chrono::milliseconds start;
  std::chrono::milliseconds length;
  bool operator==(const PieceTime&) const = default;
};

// Words for one piece file of the given length, or none when it has nothing to say.
using PieceTranscriber = std::function<QCoro::Task<std::optional<QList<TimedWords>>>(
    QString piecePath, std::chrono::milliseconds length)>;

// Operations on recordings that go through the `ffmpeg` program.
class MinuteTranscriber {
public:
  // The length of a media file in seconds, read from ffmpeg's description of it; none when
  // the file has no known length, is missing, or ffmpeg cannot be run.
  static QCoro::Task<std::optional<double>> secondsOf(QString path);
  // The length as ffmpeg's description gives it: "Duration: 00:01:05.50" is 65.5.
  static std::optional<double> durationIn(const QString& description);

  // Cuts `length` from `start` into a 16 kHz mono WAV and writes it down: first with the
  // first transcriber, if there is one, else with Whisper. The words come tidied, clamped
  // to the piece and placed in the whole recording. An empty list is a piece in which
  // nothing was heard; none is a piece that failed (logged). The piece file never outlives
  // the call.
  static QCoro::Task<std::optional<QList<TimedWords>>> transcribePiece(QString path, std::chrono::milliseconds start,
                                                                       std::chrono::milliseconds length);
  static QCoro::Task<std::optional<QList<TimedWords>>> transcribePiece(QString path, std::chrono::milliseconds start,
                                                                       std::chrono::milliseconds length,
                                                                       WhisperTranscriber& whisper);

  // Cuts several pieces of one recording in a single ffmpeg run: the span from the first
  // piece's start to the last one's end is decoded once, and each piece becomes a 16 kHz mono
  // WAV in the scratch folder, in the order given, removed when its ScratchFile goes. Starting
  // ffmpeg costs more than cutting a piece. Empty when ffmpeg could not cut them; none when the
  // run was cut short (killed as the program closes). Both are logged.
  static QCoro::Task<std::optional<std::vector<std::unique_ptr<ScratchFile>>>> cutPieces(QString path,
                                                                                        QList<PieceTime> pieces);
  // Writes down a piece cut already, as transcribePiece does once it has cut it.
  static QCoro::Task<std::optional<QList<TimedWords>>> transcribeCutPiece(QString piecePath,
                                                                          std::chrono::milliseconds start,
                                                                          std::chrono::milliseconds length,
                                                                          WhisperTranscriber& whisper);

  // The words' texts in order, joined by one space and trimmed.
  static QString textOf(const QList<TimedWords>& words);

  // The first transcriber tried on every piece; empty at start, filled by the chunked
  // transcriber.
  static const PieceTranscriber& firstTranscriber();
  static void setFirstTranscriber(PieceTranscriber transcriber);

  // Seconds with exactly three decimals: 30000 ms is "30.000".
  static QString secondsText(std::chrono::milliseconds time);
  // Hours, minutes and seconds with six decimals: "0:00:30.000000".
  static QString durationText(std::chrono::microseconds time);
  // The ffmpeg arguments that cut one piece.
  static QStringList pieceArguments(const QString& path, std::chrono::milliseconds start,
                                    std::chrono::milliseconds length, const QString& piecePath);
  // The ffmpeg arguments that cut each piece into the piece path at its place.
  static QStringList piecesArguments(const QString& path, const QList<PieceTime>& pieces,
                                     const QStringList& piecePaths);
  // The answer placed in the recording: tidied, empty texts dropped, clamped to the piece.
  static QList<TimedWords> placed(const QList<TimedWords>& answer, std::chrono::milliseconds start,
                                  std::chrono::milliseconds length);
};
