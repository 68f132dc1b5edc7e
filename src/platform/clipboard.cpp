#include "platform/clipboard.h"

#include "base/state_error.h"

#include <QClipboard>
#include <QGuiApplication>

QCoro::Task<void> Clipboard::putText(QString text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw StateError(QStringLiteral("There is no clipboard."));
  clipboard->setText(text);
  // A clipboard owned by another program may refuse without a word; reading back tells.
  if (clipboard->text() != text) throw StateError(QStringLiteral("The clipboard did not take the text."));
  co_return;
}

QCoro::Task<bool> Clipboard::hasText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  co_return clipboard && !clipboard->text().isEmpty();
}
