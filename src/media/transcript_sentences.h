#pragma once

#include "media/timed_words.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// A transcript's timed words as the sentences a reader sees. Stored stretches end at sentence
// ends or, for long sentences, where a subtitle must end: the stretches of one sentence are
// joined again here.
struct TranscriptSentence {
  QString text;
  std::chrono::microseconds start{-1};  // negative for a sentence without times
  std::chrono::microseconds end{-1};

  bool timed() const { return start.count() >= 0; }
  bool operator==(const TranscriptSentence&) const = default;
};

namespace TranscriptSentences {
// Whether a text ends a sentence: its last mark, past closing quotes and brackets, is a full
// stop, question or exclamation mark or an ellipsis.
bool endsSentence(const QString& text);
// The sentences in order; one holding any untimed stretch has no times.
QList<TranscriptSentence> of(const QList<TimedWords>& words);
// The sentence heard at `position`: the last timed one that has begun by then and not yet
// ended, or none.
std::optional<qsizetype> heardAt(const QList<TranscriptSentence>& sentences, std::chrono::microseconds position);
}  // namespace TranscriptSentences
