/*
 * Cuts one whisper segment into timed pieces of text: token texts gather in a byte buffer, and the
 * buffer is closed into a piece after a token that ends a sentence when the next token starts a
 * word, or before a word that would push the piece past the subtitle cue's character or time
 * limit. Times arrive in hundredths of a second and are scaled to microseconds. Each piece is
 * clamped so that pieces stay inside the segment, never overlap and never run backwards, and the
 * first and last pieces are stretched to the segment's edges.
 */
#include "transcriber/sentence_pieces.h"

#include "media/subtitles.h"
#include "media/transcript_sentences.h"

#include <algorithm>
#include <chrono>

using std::chrono::microseconds;

namespace {
// whisper counts time in hundredths of a second.
constexpr microseconds kWhisperUnit{10000};

bool startsWord(const QByteArray& token) { return token.startsWith(' '); }
}  // namespace

QList<TimedWords> SentencePieces::of(const WhisperSegment& segment) {
  // A segment start of 150 becomes 1,500,000 µs, which is 1.5 s.
  const microseconds segmentStart = segment.start * kWhisperUnit;
  // An end below the start is raised to the start, so the span is never negative.
  const microseconds segmentEnd = std::max(segment.end, segment.start) * kWhisperUnit;
  QList<TimedWords> pieces;
  // With no tokens, the trimmed text is one piece covering the whole segment, or nothing at all
  // when it is blank.
  if (segment.tokens.isEmpty()) {
    const QString text = segment.text.trimmed();
    if (!text.isEmpty()) pieces.append(TimedWords(segmentStart, segmentEnd, text));
    return pieces;
  }
  // Decoding the joined bytes rather than each token on its own keeps whole any character whose
  // bytes span two tokens.
  QByteArray bytes;
  microseconds start = segmentStart;
  microseconds end = segmentStart;
  const auto close = [&] {
    const QString text = QString::fromUtf8(bytes).trimmed();
    bytes.clear();
    if (text.isEmpty()) return;
    // Token times may stray past the segment's own or run backwards: kept in order and
    // inside the segment, the last piece ending where the segment does.
    const microseconds from = std::clamp(start, pieces.isEmpty() ? segmentStart : pieces.last().end(), segmentEnd);
    const microseconds to = std::clamp(end, from, segmentEnd);
    pieces.append(TimedWords(from, to, text));
  };
  const QList<WhisperToken>& tokens = segment.tokens;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const WhisperToken& token = tokens[i];
    const microseconds tokenEnd = std::max(token.end, token.start) * kWhisperUnit;
    // Limits are checked only where a token starts a word, so a cut never splits a word.
    if (!bytes.isEmpty() && startsWord(token.text)) {
      const qsizetype characters = QString::fromUtf8(bytes + token.text).trimmed().size();
      // Both limits count the new word: its characters are added to the buffer's, and the time
      // runs from the piece's start to this token's end.
      if (characters > Subtitles::kMaxCueChars || tokenEnd - start > Subtitles::kMaxCue) close();
    }
    // While the buffer holds only blanks, each token moves the start, so leading spaces do not
    // pull the piece earlier.
    if (bytes.isEmpty() || QString::fromUtf8(bytes).trimmed().isEmpty()) start = token.start * kWhisperUnit;
    bytes += token.text;
    end = tokenEnd;
    // The last token counts as followed by a word start, so a sentence end there closes the piece.
    const bool nextStartsWord = i + 1 == tokens.size() || startsWord(tokens[i + 1].text);
    // Punctuation followed at once by more of the same word, with no leading space, does not cut.
    if (nextStartsWord && TranscriptSentences::endsSentence(QString::fromUtf8(token.text))) close();
  }
  // Whatever is left after the last token becomes the final piece.
  close();
  // Together the pieces span the segment.
  if (!pieces.isEmpty()) {
    pieces.first() = TimedWords(segmentStart, pieces.first().end(), pieces.first().text());
    pieces.last() = TimedWords(pieces.last().start(), segmentEnd, pieces.last().text());
  }
  return pieces;
}
