/*
 * Builds the theme card: one radio row per ThemeChoice value, all in one button group, with the
 * current choice checked and the card's folded summary set to the current choice's label.
 */
#include "ui/kit/theme_card.h"

#include "ui/kit/kelvo_choice_row.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_panel.h"
#include "ui/kit/stored_choice_card.h"
#include "ui/theme/themed.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

ThemeCard::ThemeCard(QString foldKey, QWidget* parent)
    : KelvoFoldCard(KelvoFolds::instance(), std::move(foldKey), QStringLiteral("contrast"), kTitle, new QWidget(),
                    ThemeChoice::label(ThemeChoice::current().value()), parent),
      _choices(new QButtonGroup(this)) {
  auto* column = new QVBoxLayout(panel()->body());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (const ThemeChoice::Value value : ThemeChoice::kAll) {
    auto* radio = new QRadioButton(ThemeChoice::label(value));
    // The group id is the enum value itself, so choice() finds a radio with button(value).
    _choices->addButton(radio, value);
    radio->setChecked(value == ThemeChoice::current().value());
    Themed::follow(radio, [radio] {
      radio->setFont(Typography::font(TextRole::bodyLarge));
      KelvoChoiceRow::colour(radio);
    });
    // Only the system row carries the note; the other rows get an empty string.
    column->addWidget(new KelvoChoiceRow(radio, value == ThemeChoice::system ? kSystemNote : QString()));
  }
  followStoredChoice<ThemeChoice>(this, _choices);
}

QRadioButton* ThemeCard::choice(ThemeChoice::Value value) const {
  return static_cast<QRadioButton*>(_choices->button(value));
}
