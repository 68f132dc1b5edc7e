#pragma once

#include "app/recording_words.h"

#include <QWidget>

class KelvoClampedText;
class KelvoProgressBar;
class KelvoSymbol;
class KelvoTapTarget;
class QLabel;
class QPushButton;

// The transcript part of a recording's card: the transcriber at work with its percent,
// waiting, failed, no words yet with a way to ask for them, or the words themselves (four
// lines, or all of them once opened).
class TranscriptSection : public QWidget {
  Q_OBJECT
public:
  explicit TranscriptSection(QWidget* parent = nullptr);

  void setWords(const RecordingWords& words);
  const RecordingWords& words() const { return _words; }
  bool isOpen() const { return _open; }
  void setOpen(bool open);

  QLabel* statusLine() const { return _status; }
  QLabel* failureLine() const { return _failure; }
  KelvoProgressBar* progressBar() const { return _bar; }
  QPushButton* transcribeButton() const { return _transcribe; }
  KelvoClampedText* textView() const { return _text; }
  KelvoTapTarget* textRow() const { return _textRow; }

signals:
  // The user asked for this recording to be written down.
  void transcribeRequested();

private:
  QWidget* makeTextRow();
  void redraw();

  RecordingWords _words;
  bool _open = false;
  QLabel* _status;
  QLabel* _failure;
  KelvoProgressBar* _bar;
  QPushButton* _transcribe;
  KelvoTapTarget* _textRow;
  KelvoClampedText* _text;
  KelvoSymbol* _expand;
};
