#pragma once

#include "platform/audio/microphone_choice.h"
#include "ui/kit/kelvo_fold_card.h"
#include "ui/kit/tap_target.h"

#include <QList>

class KelvoFolds;
class QLabel;
class QVBoxLayout;

// One microphone on the card: its name, a line under it, and a check in a circle when chosen.
class MicrophoneChoiceRow : public KelvoTapTarget {
  Q_OBJECT
public:
  explicit MicrophoneChoiceRow(const MicrophoneRow& row, QWidget* parent = nullptr);

  const MicrophoneRow& row() const { return _row; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  MicrophoneRow _row;
};

// The Settings card for the microphone recordings come from: "System default" or one of the
// input devices connected now. The list follows devices as they come and go.
class MicrophoneCard : public KelvoFoldCard {
  Q_OBJECT
public:
  static inline const QString kFoldKey = QStringLiteral("soundrecorder.settings.microphone");
  static inline const QString kTitle = QStringLiteral("Microphone");

  // Over MicrophoneChoice::instance() and KelvoFolds::instance().
  explicit MicrophoneCard(QWidget* parent = nullptr);
  MicrophoneCard(MicrophoneChoice& choice, KelvoFolds& folds, QWidget* parent = nullptr);

  const QList<MicrophoneChoiceRow*>& rows() const { return _rows; }

private:
  void _redraw();

  MicrophoneChoice& _choice;
  QVBoxLayout* _list;
  QList<MicrophoneChoiceRow*> _rows;
};
