#pragma once

#include "ui/kit/kelvo_fold_card.h"
#include "ui/theme/text_size.h"

class QButtonGroup;
class QRadioButton;

// The settings card for the text size: one choice per size, each label drawn at the size it
// would give, an example to judge by, and a note that the size adds to the system's own.
class TextSizeCard : public KelvoFoldCard {
  Q_OBJECT
public:
  static inline const QString kTitle = QStringLiteral("Text size");
  static inline const QString kExampleCaption = QStringLiteral("Example");
  static inline const QString kExample = QStringLiteral("Hi! Are we still on for lunch tomorrow at noon?");
  static inline const QString kNote = QStringLiteral("Over your device's own text size, everywhere in the app.");

  explicit TextSizeCard(QString foldKey, QWidget* parent = nullptr);
  TextSizeCard(KelvoFolds& folds, QString foldKey, QWidget* parent = nullptr);

  QRadioButton* choice(TextSize::Value value) const;

private:
  void buildBody();

  QButtonGroup* _choices;
};
