#pragma once

#include "media/transcript_sentences.h"

#include <QList>
#include <QWidget>

#include <chrono>
#include <optional>

class KelvoClampedText;

// An open transcript as its sentences, one under the other. A sentence with times is a
// target for the mouse and the keyboard (Tab to it, Enter or Space) that asks to play the
// recording from its start; one without times only shows. The sentence being heard is marked
// and kept in view.
class TranscriptSentencesView : public QWidget {
  Q_OBJECT
public:
  explicit TranscriptSentencesView(QWidget* parent = nullptr);

  void setSentences(const QList<TranscriptSentence>& sentences);
  const QList<TranscriptSentence>& sentences() const { return _sentences; }
  // Marks the sentence heard now (none: no mark).
  void markHeard(std::optional<qsizetype> index);
  std::optional<qsizetype> heard() const { return _heard; }
  // The widget of each sentence, in order: a tap target for a timed one.
  QWidget* sentenceWidget(qsizetype index) const { return _rows.value(index); }

signals:
  void playFromRequested(std::chrono::microseconds start);

private:
  QList<TranscriptSentence> _sentences;
  QList<QWidget*> _rows;
  std::optional<qsizetype> _heard;
};
