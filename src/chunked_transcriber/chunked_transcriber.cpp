/*
 * Splits a recording into fixed-length pieces and writes each one down through MinuteTranscriber
 * with the chosen WhisperTranscriber, giving words timed within the whole recording. The public
 * calls check problem(), measure the length once with _lengthOf, then hand over to _range. _range
 * looks each piece up in the TranscriptJournal, cuts missing pieces up to kPiecesPerCut at a time
 * into ScratchFiles through _cut, writes them down with _writeDown, and stores each result before
 * moving on. _timedOver forgets the journal after a full run succeeds, and transcribeStretches
 * uses the same piece rules but keeps nothing.
 */
#include "chunked_transcriber/chunked_transcriber.h"

#include "base/on_worker.h"
#include "base/scratch_file.h"
#include "base/state_error.h"
#include "chunked_transcriber/transcript_journal.h"
#include "device_transcriber/device_transcriber.h"
#include "transcriber/minute_transcriber.h"
#include "transcriber/transcription_settings.h"
#include "transcriber/whisper_transcriber.h"

#include <qcoro/qcorofuture.h>

#include <cmath>

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {
// A last piece shorter than this is too short to recognise well on its own.
constexpr milliseconds kShortestTail = 5s;
}  // namespace

// A null whisper means _whisper() falls back to the process-wide instance at each call.
ChunkedTranscriber::ChunkedTranscriber(milliseconds pieceLength, WhisperTranscriber* whisper,
                                       std::optional<QString> supportFolder)
    : _pieceLength(pieceLength), _whisperOverride(whisper), _supportFolder(std::move(supportFolder)) {}

const ChunkedTranscriber& ChunkedTranscriber::constant() {
  // Built on first use and shared for the program's life, with the default Whisper and support
  // folder.
  static const ChunkedTranscriber transcriber(30s);
  return transcriber;
}

WhisperTranscriber& ChunkedTranscriber::_whisper() const {
  return _whisperOverride ? *_whisperOverride : WhisperTranscriber::instance();
}

QList<ChunkedTranscriber::Piece> ChunkedTranscriber::piecesOf(milliseconds total, milliseconds pieceLength) {
  QList<Piece> pieces;
  // A non-positive total or piece length gives no pieces, which also keeps the division below from
  // dividing by zero.
  if (total <= 0ms || pieceLength <= 0ms) return pieces;
  // Ceiling division: 65 s cut into 30 s pieces gives 3.
  qint64 count = (total.count() + pieceLength.count() - 1) / pieceLength.count();
  // A tail under kShortestTail joins the piece before it. 64 s leaves a 4 s tail, so count drops
  // to 2 and the pieces are 0–30 s and 30–64 s, while 65 s keeps its 5 s tail as a third piece.
  if (count > 1 && total - (count - 1) * pieceLength < kShortestTail) --count;
  for (qint64 i = 0; i < count; ++i) {
    const milliseconds start = i * pieceLength;
    // Every piece but the last has pieceLength and the last takes the rest, so the lengths add up
    // to total.
    pieces.append({start, i + 1 < count ? pieceLength : total - start});
  }
  return pieces;
}

int ChunkedTranscriber::percentDone(qsizetype done, qsizetype count) {
  // Adding count before dividing by 2*count rounds halves up: 1 of 8 gives 208/16 = 13, and 1 of 3
  // gives 203/6 = 33. Callers only reach this with a count above zero.
  return static_cast<int>((done * 200 + count) / (2 * count));
}

QCoro::Task<std::optional<milliseconds>> ChunkedTranscriber::_lengthOf(QString path) const {
  // None when MinuteTranscriber cannot give a duration.
  const std::optional<double> seconds = co_await MinuteTranscriber::secondsOf(path);
  if (!seconds) co_return std::nullopt;
  // Whole microseconds first, so 62.02 s is not taken for a hair over 62 020 ms.
  const qint64 micros = std::llround(*seconds * 1e6);
  // Rounds up to whole milliseconds: 62.0201 s is 62 020 100 µs and becomes 62 021 ms, while 62.02
  // s stays 62 020 ms.
  co_return milliseconds((micros + 999) / 1000);
}

QCoro::Task<std::optional<QString>> ChunkedTranscriber::problem() const { return _whisper().problem(); }

QCoro::Task<QString> ChunkedTranscriber::transcribe(QString path, bool fresh, PercentCallback onProgress) const {
  // Keeps only the text of transcribeWithTimes and drops the times.
  const Transcript transcript = co_await transcribeWithTimes(std::move(path), fresh, std::move(onProgress));
  co_return transcript.text;
}

QCoro::Task<Transcript> ChunkedTranscriber::transcribeWithTimes(QString path, bool fresh,
                                                               PercentCallback onProgress) const {
  // Checked before measuring, so a recogniser that cannot run fails with its own reason as a
  // StateError.
  const std::optional<QString> reason = co_await problem();
  if (reason) throw StateError(*reason);
  const std::optional<milliseconds> length = co_await _lengthOf(path);
  // Without a length there are no pieces: the recogniser takes the whole file.
  if (!length) co_return Transcript(co_await _whisper().transcribe(path, onProgress));
  // Measured once for the whole run: one ffmpeg start each time costs more than a short piece.
  co_return transcriptOf(co_await _timedOver(path, *length, fresh, onProgress));
}

Transcript ChunkedTranscriber::transcriptOf(QList<TimedWords> words) {
  // The text is built from the words and tidied, and the words are kept beside it so their times
  // survive.
  QString text = WhisperTranscriber::tidy(MinuteTranscriber::textOf(words));
  return Transcript(std::move(text), std::move(words));
}

QCoro::Task<QList<TimedWords>> ChunkedTranscriber::transcribeStretches(QString path, QList<Piece> stretches,
                                                                       PercentCallback onProgress) const {
  QList<Piece> pieces;
  // Each stretch is cut on its own grid and shifted to its start: a 64 s stretch at 100 s gives
  // pieces at 100 s (30 s) and 130 s (34 s).
  for (const Piece& stretch : stretches)
    for (const Piece& piece : piecesOf(stretch.length, _pieceLength))
      pieces.append({stretch.start + piece.start, piece.length});
  // Nothing to write down needs no transcriber.
  if (pieces.isEmpty()) co_return QList<TimedWords>();
  const std::optional<QString> reason = co_await problem();
  if (reason) throw StateError(*reason);
  // Installs deviceFirst only when no first transcriber is set, so one set elsewhere is kept.
  if (!MinuteTranscriber::firstTranscriber()) MinuteTranscriber::setFirstTranscriber(&ChunkedTranscriber::deviceFirst);
  QList<TimedWords> words;
  qsizetype done = 0;
  for (const Piece& piece : pieces) {
    const std::optional<QList<TimedWords>> taken =
        co_await MinuteTranscriber::transcribePiece(path, piece.start, piece.length, _whisper());
    // One failed piece ends the whole call, and the words already taken are dropped with it.
    if (!taken) throw StateError(QStringLiteral("The transcriber stopped before the changed stretches were written down."));
    words.append(*taken);
    if (onProgress) onProgress(percentDone(++done, pieces.size()));
  }
  co_return words;
}

QCoro::Task<QList<TimedWords>> ChunkedTranscriber::transcribeTimed(QString path, bool fresh,
                                                                   PercentCallback onProgress) const {
  const std::optional<QString> reason = co_await problem();
  if (reason) throw StateError(*reason);
  const std::optional<milliseconds> length = co_await _lengthOf(path);
  // An unmeasured recording goes to Whisper whole, with Whisper reporting its own progress.
  if (!length) co_return co_await _whisper().transcribeTimed(path, onProgress);
  co_return co_await _timedOver(path, *length, fresh, onProgress);
}

QCoro::Task<QList<TimedWords>> ChunkedTranscriber::_timedOver(QString path, milliseconds length, bool fresh,
                                                              PercentCallback onProgress) const {
  // upTo and measured are both the length, so _range covers exactly the measured recording.
  std::optional<QList<TimedWords>> words = co_await _range(path, length, length, fresh, std::move(onProgress));
  if (!words) throw StateError(kStoppedText);
  // All of it is written down: nothing is left to go on from.
  const auto forget = [path, folder = _supportFolder] { TranscriptJournal::forget(path, folder); };
  // Forgetting runs off the calling thread, and the words are returned only after it finishes.
  co_await onWorker(forget);
  co_return std::move(*words);
}

QCoro::Task<std::optional<QList<TimedWords>>> ChunkedTranscriber::transcribeRange(QString path, milliseconds upTo,
                                                                                 bool fresh,
                                                                                 PercentCallback onProgress) const {
  // Measured here so _range can stop at the real end when upTo reaches past it.
  const std::optional<milliseconds> measured = co_await _lengthOf(path);
  co_return co_await _range(std::move(path), upTo, measured, fresh, std::move(onProgress));
}

QCoro::Task<std::optional<QList<TimedWords>>> ChunkedTranscriber::_range(QString path, milliseconds upTo,
                                                                        std::optional<milliseconds> measured,
                                                                        bool fresh,
                                                                        PercentCallback onProgress) const {
  if (!MinuteTranscriber::firstTranscriber()) MinuteTranscriber::setFirstTranscriber(&ChunkedTranscriber::deviceFirst);
  milliseconds end = upTo;
  // end is the smaller of upTo and the measured length: upTo 120 s on a 95 s recording gives 95 s.
  if (measured && *measured < upTo) end = *measured;
  if (end <= 0ms) co_return QList<TimedWords>();

  // Without a journal the work goes on; it is only not kept.
  std::optional<TranscriptJournal> journal =
      _supportFolder ? TranscriptJournal::open(path, *_supportFolder) : TranscriptJournal::open(path);
  // fresh drops what earlier runs kept, so every piece is written down again.
  if (fresh && journal) journal->clear();

  const QList<Piece> pieces = piecesOf(end, _pieceLength);
  QList<TimedWords> result;
  qsizetype done = 0;
  // Pieces are cut several at a time ahead of the recogniser; each is still kept in the journal
  // as soon as it is written down.
  CutPieces cut;
  bool cutAhead = true;
  for (qsizetype at = 0; at < pieces.size(); ++at) {
    const Piece& piece = pieces.at(at);
    std::optional<QList<TimedWords>> taken;
    if (journal) {
      // A stored piece is reused only when its start and length match exactly, so a run with
      // another pieceLength finds nothing to reuse.
      if (const QList<TimedWords>* stored = journal->find(piece.start, piece.length)) taken = *stored;
    }
    if (!taken) {
      bool cutShort = false;
      // A new batch is cut only when this piece was not cut ahead already. Because _toCut skips
      // journaled pieces, the batch holds up to kPiecesPerCut pieces that still need writing down.
      if (cutAhead && !cut.count(piece.start.count())) {
        std::optional<CutPieces> made = co_await _cut(path, _toCut(pieces, at, journal ? &*journal : nullptr));
        // None from _cut means the cutting run was stopped: this piece is then not written down,
        // and the run ends with none.
        cutShort = !made;
        // A span ffmpeg could not cut is not tried again: each piece is cut on its own.
        cutAhead = made && !made->empty();
        if (made) cut = std::move(*made);
      }
      std::unique_ptr<ScratchFile> file;
      // The file is taken out of the map so that it is removed once _writeDown is done with it.
      // Taking it out also means the next piece's count() check sees only pieces still waiting.
      if (const auto found = cut.find(piece.start.count()); found != cut.end()) {
        file = std::move(found->second);
        cut.erase(found);
      }
      if (!cutShort) taken = co_await _writeDown(path, piece, std::move(file));
      if (!taken) {
        // With an unmeasured length the end is only a guess: pieces past the real end fail.
        // A cut that was stopped is no end of the sound: the run stops.
        if (!cutShort && !measured && done > 0) break;
        co_return std::nullopt;
      }
      // Stored before the next piece starts, so a run stopped later goes on from after this piece.
      if (journal) co_await journal->put(piece.start, piece.length, *taken);
    }
    result.append(*taken);
    ++done;
    if (onProgress) onProgress(percentDone(done, pieces.size()));
  }
  co_return result;
}

QList<ChunkedTranscriber::Piece> ChunkedTranscriber::_toCut(const QList<Piece>& pieces, qsizetype from,
                                                            const TranscriptJournal* journal) const {
  QList<Piece> toCut;
  // Walks on from `from` until kPiecesPerCut pieces are gathered or the list ends; journaled
  // pieces are skipped without counting, so the batch may reach well past from + 8.
  for (qsizetype at = from; at < pieces.size() && toCut.size() < kPiecesPerCut; ++at) {
    const Piece& piece = pieces.at(at);
    if (!journal || !journal->find(piece.start, piece.length)) toCut.append(piece);
  }
  return toCut;
}

QCoro::Task<std::optional<ChunkedTranscriber::CutPieces>> ChunkedTranscriber::_cut(QString path,
                                                                                  QList<Piece> pieces) {
  std::optional<std::vector<std::unique_ptr<ScratchFile>>> files = co_await MinuteTranscriber::cutPieces(path, pieces);
  if (!files) co_return std::nullopt;
  CutPieces cut;
  // Pairs each returned file with the requested piece at the same position and keys it by that
  // piece's start in milliseconds.
  for (size_t i = 0; i < files->size(); ++i) cut.emplace(pieces.at(qsizetype(i)).start.count(), std::move((*files)[i]));
  co_return std::move(cut);
}

QCoro::Task<std::optional<QList<TimedWords>>> ChunkedTranscriber::_writeDown(QString path, Piece piece,
                                                                            std::unique_ptr<ScratchFile> file) const {
  // Without a file the piece is cut from the recording on its own; a given ScratchFile is removed
  // when this coroutine ends.
  if (!file) co_return co_await MinuteTranscriber::transcribePiece(path, piece.start, piece.length, _whisper());
  co_return co_await MinuteTranscriber::transcribeCutPiece(file->path(), piece.start, piece.length, _whisper());
}

QCoro::Task<std::optional<QList<TimedWords>>> ChunkedTranscriber::deviceFirst(QString piecePath, milliseconds length) {
  TranscriptionSettings& settings = TranscriptionSettings::instance();
  co_await settings.load();
  // None whenever the settings do not prefer the device; otherwise the device recogniser gets the
  // piece's file and length.
  if (!settings.preferDevice()) co_return std::nullopt;
  co_return co_await DeviceTranscriber::piece(std::move(piecePath), length);
}
