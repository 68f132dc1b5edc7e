#include "ui/dialogs/kelvo_confirm.h"

#include "ui/dialogs/kelvo_dialog_frame.h"

QCoro::Task<bool> kelvoConfirm(QWidget* context, QString confirmLabel, QString title, KelvoConfirmOptions options) {
  const bool danger = options.tone == ButtonTone::danger;
  KelvoDialogSpec spec;
  spec.title = std::move(title);
  spec.icon = {options.icon, danger ? &ColorScheme::error : &ColorScheme::primary};
  if (options.content) {
    spec.content = options.content;
  } else if (!options.words.isEmpty()) {
    spec.content = KelvoDialogFrame::words(options.words);
  }
  spec.actions = {kelvoDialogAction(options.cancelLabel, ButtonKind::text, false),
                  kelvoDialogAction(confirmLabel, ButtonKind::filled, true, options.tone)};
  spec.dismissible = options.dismissible;
  const std::optional<bool> answer = co_await kelvoDialog<bool>(context, std::move(spec));
  co_return answer.value_or(false);
}
