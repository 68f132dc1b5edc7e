#include "ui/dialogs/chosen_file.h"

#include <QFileDialog>
#include <QPointer>

#include <qcoro/qcorosignal.h>

QCoro::Task<QStringList> chosenFiles(QFileDialog* dialog) {
  // Not deleted on close: that deletion comes before the awaited "finished" reaches this
  // coroutine, and would drop it, so the question would never be answered.
  QPointer<QFileDialog> open(dialog);
  dialog->open();
  const int result = co_await qCoro(dialog, &QFileDialog::finished);
  if (!open) co_return QStringList();
  const QStringList chosen = open->selectedFiles();
  open->deleteLater();
  if (result != QDialog::Accepted) co_return QStringList();
  co_return chosen;
}

QCoro::Task<std::optional<QString>> chosenFile(QFileDialog* dialog) {
  const QStringList chosen = co_await chosenFiles(dialog);
  if (chosen.isEmpty()) co_return std::nullopt;
  co_return chosen.first();
}
