/*
 * Turns the options into a dialog spec with a text cancel action answering false and a filled
 * confirm action answering true, then awaits it. Given content wins over words. No answer, or one
 * that is not a bool, becomes false.
 */
#include "ui/dialogs/kelvo_confirm.h"

#include "ui/dialogs/kelvo_dialog_frame.h"

QCoro::Task<bool> kelvoConfirm(QWidget* context, QString confirmLabel, QString title, KelvoConfirmOptions options) {
  const bool danger = options.tone == ButtonTone::danger;
  KelvoDialogSpec form;
  form.title = std::move(title);
  form.icon = {options.icon, danger ? &ColorScheme::error : &ColorScheme::primary};
  if (options.content) {
    form.content = options.content;
  } else if (!options.words.isEmpty()) {
    form.content = KelvoDialogFrame::words(options.words);
  }
  form.actions = {kelvoDialogAction(options.cancelLabel, ButtonKind::text, false),
                  kelvoDialogAction(confirmLabel, ButtonKind::filled, true, options.tone)};
  form.dismissible = options.dismissible;
  const std::optional<bool> answer = co_await kelvoDialog<bool>(context, std::move(form));
  co_return answer.value_or(false);
}
