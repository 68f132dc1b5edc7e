#pragma once

#include "base/change_notifier.h"
#include "ui/kit/kelvo_fold_card.h"

#include <QAbstractButton>
#include <QButtonGroup>

// Keeps a settings card's summary and checked radio in step with a stored choice (the theme,
// the text size), whoever changes it, and stores the radio the user clicks. The group's ids are
// the choice's values. `Choice` gives `Value`, `current()`, `label(Value)` and `set(Value)`.
template <typename Choice>
void followStoredChoice(KelvoFoldCard* card, QButtonGroup* choices) {
  QObject::connect(&Choice::current(), &ChangeNotifier::changed, card, [card, choices] {
    const typename Choice::Value current = Choice::current().value();
    card->setSummary(Choice::label(current));
    if (QAbstractButton* chosen = choices->button(current)) chosen->setChecked(true);
  });
  QObject::connect(choices, &QButtonGroup::idClicked, card,
                   [](int id) { Choice::set(static_cast<typename Choice::Value>(id)); });
}
