/*
 * Builds the asker a save needs: it shows a save dialog and remembers the chosen file's folder as
 * the start for the next ask in this run.
 */
#include "media/save_file_dialog.h"

#include "base/desktop_words.h"
#include "ui/dialogs/chosen_file.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace {
QString& lastFolder() {
  static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return folder;
}

QCoro::Task<std::optional<QString>> askWithDialog(QPointer<QWidget> context, QString suggestedName) {
  // Open, not exec: the window keeps running while the dialog (or the desktop's) is up.
  auto* dialog = new QFileDialog(context ? context->window() : nullptr, DesktopWords::kSaveCopyTitle,
                                 lastFolder() + QLatin1Char('/') + suggestedName);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  const std::optional<QString> chosen = co_await chosenFile(dialog);
  // A cancel leaves the folder as it was; choosing "a/b/c.m4a" makes "a/b" the next start.
  if (chosen) lastFolder() = QFileInfo(*chosen).absolutePath();
  co_return chosen;
}
}  // namespace

AskWhereToSave saveFileDialog(QWidget* context) {
  // Held as a QPointer so that a later ask finds the screen gone and opens the dialog without a
  // parent.
  QPointer<QWidget> screen(context);
  return [screen](QString suggestedName) { return askWithDialog(screen, std::move(suggestedName)); };
}
