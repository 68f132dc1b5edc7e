#pragma once

#include "app/recording_words.h"
#include "media/transcript_sentences.h"

#include <QWidget>

#include <chrono>

class KelvoClampedText;
class KelvoProgressBar;
class KelvoSymbol;
class KelvoTapTarget;
class QLabel;
class QPushButton;
class TranscriptSentencesView;

// The transcript part of a recording's card: the transcriber at work with its percent,
// waiting, failed, no words yet with a way to ask for them, or the words themselves (four
// lines, or all of them once opened) with a way to copy them, and to edit and share them
// once opened; an opened transcript with times shows as sentences that play.
class TranscriptSection : public QWidget {
  Q_OBJECT
public:
  explicit TranscriptSection(QWidget* parent = nullptr);

  void setWords(const RecordingWords& words);
  const RecordingWords& words() const { return _words; }
  bool isOpen() const { return _open; }
  void setOpen(bool open);
  // Whether the words can be shared; without it, no Share button shows.
  void setCanShare(bool canShare);
  // The transcript's sentences with their times: once opened, shown as sentences that play.
  // Without any times (none stored) the text shows as it is.
  void setSentences(const QList<TranscriptSentence>& sentences);

  QLabel* statusLine() const { return _status; }
  QLabel* failureLine() const { return _failure; }
  KelvoProgressBar* progressBar() const { return _bar; }
  QPushButton* transcribeButton() const { return _transcribe; }
  QPushButton* copyButton() const { return _copy; }
  QPushButton* editButton() const { return _edit; }
  QPushButton* shareButton() const { return _share; }
  KelvoClampedText* textView() const { return _text; }
  KelvoTapTarget* textRow() const { return _textRow; }
  TranscriptSentencesView* sentencesView() const { return _sentences; }

signals:
  // The user asked for this recording to be written down.
  void transcribeRequested();
  // The words shown now are to be copied, edited or shared.
  void copyRequested();
  void editRequested();
  void shareRequested();
  // A sentence was chosen: play the recording from there.
  void playFromRequested(std::chrono::microseconds start);

private:
  QWidget* makeTextRow();
  QWidget* makeWordActions();
  void redraw();

  RecordingWords _words;
  bool _open = false;
  bool _canShare = false;
  QLabel* _status;
  QLabel* _failure;
  KelvoProgressBar* _bar;
  QPushButton* _transcribe;
  QPushButton* _copy;
  QWidget* _wordActions;
  QPushButton* _edit;
  QPushButton* _share;
  KelvoTapTarget* _textRow;
  KelvoClampedText* _text;
  TranscriptSentencesView* _sentences;
  KelvoSymbol* _expand;
};
