#pragma once

#include "base/desktop_words.h"
#include "ui/kit/kelvo_fold_card.h"
#include "ui/kit/tap_target.h"

#include <QList>

class AudioSaveQuality;
class QLabel;

// One quality on the card: its label, its line, and a check in a circle when it is the one
// chosen. A tap chooses it.
class SaveQualityRow : public KelvoTapTarget {
  Q_OBJECT
 public:
  SaveQualityRow(int bitsPerSecond, const QString& label, const QString& line, QWidget* parent = nullptr);

  int bitsPerSecond() const { return _bitsPerSecond; }
  bool isChosen() const { return _chosen; }
  void setChosen(bool chosen);
  QString label() const;
  QString line() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _bitsPerSecond;
  bool _chosen = false;
  QLabel* _label;
  QLabel* _line;
  QWidget* _mark;
};

// The Settings card for how "Save a copy…" saves: as recorded, or one of the quality steps.
class AudioSaveQualityCard : public KelvoFoldCard {
  Q_OBJECT
 public:
  static inline const QString kFoldKey = QStringLiteral("soundrecorder.settings.save_quality");
  static inline const QString kTitle = DesktopWords::kSaveQualityTitle;
  static inline const QString kAsRecorded = QStringLiteral("As recorded");

  // Over AudioSaveQuality::instance() and KelvoFolds::instance().
  explicit AudioSaveQualityCard(QWidget* parent = nullptr);
  AudioSaveQualityCard(AudioSaveQuality& quality, KelvoFolds& folds, QWidget* parent = nullptr);

  const QList<SaveQualityRow*>& rows() const { return _rows; }
  // The summary for a bit rate: its step's label, or "As recorded".
  static QString summaryFor(int bitsPerSecond);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void _redraw();

  AudioSaveQuality& _quality;
  QList<SaveQualityRow*> _rows;
};
