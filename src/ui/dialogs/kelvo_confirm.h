#pragma once

#include "ui/dialogs/kelvo_dialog.h"

struct KelvoConfirmOptions {
  QString words;               // the body, unless content is given
  QWidget* content = nullptr;  // taken
  QString icon;                // a symbol over the title; none by default
  QString cancelLabel = QStringLiteral("Cancel");
  ButtonTone tone = ButtonTone::accent;  // danger: the icon and the confirm button in the error colours
  Dismissible dismissible = Dismissible::yes;
};

// A yes-or-no question: a text button cancelLabel, then a filled button confirmLabel.
// Completes with true for the filled button, false for the other or when dismissed.
QCoro::Task<bool> kelvoConfirm(QWidget* context, QString confirmLabel, QString title, KelvoConfirmOptions options = {});
