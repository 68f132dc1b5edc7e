#pragma once

#include "chunked_transcriber/transcript.h"
#include "media/timed_words.h"
#include "transcriber/minute_transcriber.h"
#include "transcriber/transcription_engine.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

class TranscriptJournal;
class WhisperTranscriber;

// Writes a whole recording down piece by piece, so memory and the wait for the first
// progress are bounded by one piece, and keeps each finished piece in the recording's
// journal.
class ChunkedTranscriber {
public:
  using Piece = PieceTime;

  // Journals under the real support folder unless `supportFolder` is given; Whisper is the
  // process-wide one unless `whisper` is given.
  explicit ChunkedTranscriber(std::chrono::milliseconds pieceLength, WhisperTranscriber* whisper = nullptr,
                              std::optional<QString> supportFolder = std::nullopt);

  // The one the program uses: 30-second pieces.
  static const ChunkedTranscriber& constant();

  std::chrono::milliseconds pieceLength() const { return _pieceLength; }

  // Why it cannot run now, or none.
  QCoro::Task<std::optional<QString>> problem() const;
  // The tidied text of the whole recording. `fresh` starts over, clearing the journal.
  QCoro::Task<QString> transcribe(QString path, bool fresh, PercentCallback onProgress) const;
  // The tidied text and the timed words it was made of; without times when the recording
  // could not be measured (the recogniser then takes the whole file).
  QCoro::Task<Transcript> transcribeWithTimes(QString path, bool fresh, PercentCallback onProgress) const;
  // Every piece's words in order. Fails with StateError when a piece fails.
  QCoro::Task<QList<TimedWords>> transcribeTimed(QString path, bool fresh, PercentCallback onProgress) const;
  // The words up to `upTo`, or none when a piece failed.
  QCoro::Task<std::optional<QList<TimedWords>>> transcribeRange(QString path, std::chrono::milliseconds upTo,
                                                                bool fresh, PercentCallback onProgress) const;

  // The words of chosen stretches of a recording (start and length each), written down in
  // pieces of at most `pieceLength` with times in the whole recording, in order. Nothing is
  // kept in the journal: the stretches are not the pieces it keys. Fails with StateError when
  // the transcriber cannot run or a piece fails.
  QCoro::Task<QList<TimedWords>> transcribeStretches(QString path, QList<Piece> stretches,
                                                     PercentCallback onProgress) const;
  // The transcript timed words make: their tidied text, with them.
  static Transcript transcriptOf(QList<TimedWords> words);

  // The device's own recogniser, when the settings prefer it; none otherwise.
  static QCoro::Task<std::optional<QList<TimedWords>>> deviceFirst(QString piecePath,
                                                                   std::chrono::milliseconds length);

  // Pieces of `pieceLength` covering `total`; a tail under 5 s joins the piece before it.
  static QList<Piece> piecesOf(std::chrono::milliseconds total, std::chrono::milliseconds pieceLength);
  // done × 100 ÷ count, halves rounded away from zero.
  static int percentDone(qsizetype done, qsizetype count);

  static inline const QString kStoppedText =
      QStringLiteral("The transcriber stopped. What it wrote down is kept: it goes on from there next time.");
  // Pieces cut ahead in one ffmpeg run: every run starts ffmpeg anew, which costs more than
  // cutting a piece, while the pieces waiting on disk stay few (about a megabyte each).
  static constexpr qsizetype kPiecesPerCut = 8;

private:
  // The pieces cut ahead and not yet written down, by their start in milliseconds.
  using CutPieces = std::map<qint64, std::unique_ptr<ScratchFile>>;
  // The pieces from `from` on that the journal does not hold, kPiecesPerCut at most.
  QList<Piece> _toCut(const QList<Piece>& pieces, qsizetype from, const TranscriptJournal* journal) const;
  // Cuts them in one ffmpeg run; none when the run was cut short.
  static QCoro::Task<std::optional<CutPieces>> _cut(QString path, QList<Piece> pieces);
  // Writes a piece down from its cut file; without one (the run could not cut it with the
  // others, say for a damaged stretch among them) it is cut on its own first.
  QCoro::Task<std::optional<QList<TimedWords>>> _writeDown(QString path, Piece piece,
                                                           std::unique_ptr<ScratchFile> file) const;
  WhisperTranscriber& _whisper() const;
  QCoro::Task<std::optional<std::chrono::milliseconds>> _lengthOf(QString path) const;
  // transcribeTimed once the recording has been measured.
  QCoro::Task<QList<TimedWords>> _timedOver(QString path, std::chrono::milliseconds length, bool fresh,
                                            PercentCallback onProgress) const;
  // transcribeRange with the recording's measured length (none when it could not be found).
  QCoro::Task<std::optional<QList<TimedWords>>> _range(QString path, std::chrono::milliseconds upTo,
                                                       std::optional<std::chrono::milliseconds> measured, bool fresh,
                                                       PercentCallback onProgress) const;

  std::chrono::milliseconds _pieceLength;
  WhisperTranscriber* _whisperOverride;
  std::optional<QString> _supportFolder;
};
