#pragma once

#include "ui/kit/kelvo_fold_card.h"
#include "ui/theme/theme_choice.h"

class QButtonGroup;
class QRadioButton;

// The settings card for the program's look: like the system, always light or always dark.
class ThemeCard : public KelvoFoldCard {
  Q_OBJECT
public:
  static inline const QString kTitle = QStringLiteral("Theme");
  static inline const QString kSystemNote = QStringLiteral("Light or dark, as your desktop is set");

  explicit ThemeCard(QString foldKey, QWidget* parent = nullptr);

  QRadioButton* choice(ThemeChoice::Value value) const;

private:
  QButtonGroup* _choices;
};
