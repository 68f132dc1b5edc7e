/*
 * Groups timed words into sentences by their closing marks, and finds the sentence playing at a
 * given time.
 */
#include "media/transcript_sentences.h"

#include <QStringList>

namespace TranscriptSentences {

bool endsSentence(const QString& text) {
  static const QString closing = QStringLiteral("\"')]»”’」』");
  static const QString ends = QStringLiteral(".?!…。？！");
  qsizetype at = text.size() - 1;
  while (at >= 0 && (text[at].isSpace() || closing.contains(text[at]))) --at;
  return at >= 0 && ends.contains(text[at]);
}

QList<TranscriptSentence> of(const QList<TimedWords>& words) {
  QList<TranscriptSentence> sentences;
  QStringList texts;
  TranscriptSentence open;
  bool timed = true;
  for (qsizetype i = 0; i < words.size(); ++i) {
    const TimedWords& each = words[i];
    if (texts.isEmpty()) {
      open = {};
      timed = true;
      open.start = each.start();
    }
    texts.append(each.text().trimmed());
    timed = timed && each.timed();
    open.end = each.end();
    // The last stretch always closes a sentence, with or without a closing mark.
    if (endsSentence(each.text()) || i + 1 == words.size()) {
      open.text = texts.join(QLatin1Char(' '));
      if (!timed) open.start = open.end = std::chrono::microseconds(-1);
      sentences.append(open);
      texts.clear();
    }
  }
  return sentences;
}

std::optional<qsizetype> heardAt(const QList<TranscriptSentence>& sentences, std::chrono::microseconds position) {
  std::optional<qsizetype> heard;
  for (qsizetype i = 0; i < sentences.size(); ++i) {
    if (!sentences[i].timed()) continue;
    // Sentences are in time order, so the first timed one starting after the position ends the
    // search; a later overlapping one replaces an earlier match.
    if (sentences[i].start > position) break;
    if (position < sentences[i].end) heard = i;
  }
  return heard;
}

}  // namespace TranscriptSentences
