#pragma once

#include "app/recording_words.h"
#include "ui/kit/kelvo_card.h"

#include <functional>

class KelvoElidedLabel;
class QLabel;
class TranscriptSection;

// One recording in the home list: its name, its details line and its transcript on a card.
class RecordingRow : public KelvoCard {
  Q_OBJECT
public:
  explicit RecordingRow(QWidget* parent = nullptr);

  void setContent(const QString& name, const QString& details);
  QString name() const;
  QString details() const;
  void setWords(const RecordingWords& words);
  // What "Transcribe" does for the recording shown now.
  void setOnTranscribe(std::function<void()> onTranscribe) { _onTranscribe = std::move(onTranscribe); }
  TranscriptSection* transcript() const { return _transcript; }

private:
  RecordingRow(QWidget* body, QWidget* parent);

  KelvoElidedLabel* _name;
  QLabel* _details;
  TranscriptSection* _transcript;
  std::function<void()> _onTranscribe;
};
