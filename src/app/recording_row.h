#pragma once

#include "ui/kit/kelvo_card.h"

class KelvoElidedLabel;
class QLabel;

// One recording in the home list: its name and its details line on a card.
class RecordingRow : public KelvoCard {
  Q_OBJECT
public:
  explicit RecordingRow(QWidget* parent = nullptr);

  void setContent(const QString& name, const QString& details);
  QString name() const;
  QString details() const;

private:
  RecordingRow(QWidget* body, QWidget* parent);

  KelvoElidedLabel* _name;
  QLabel* _details;
};
