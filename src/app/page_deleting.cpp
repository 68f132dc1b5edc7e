/*
 * Runs the home screen's delete. It tries the trash first; on success a banner offers Undo, which
 * restores, and its dismissal lets the library drop the trashed entry. If the trash refuses, a
 * second confirmation leads to a permanent remove. The widget and the library are held by QPointer
 * across every await.
 */
#include "app/page_deleting.h"

#include "app/recordings_library.h"
#include "base/detached.h"
#include "ui/dialogs/kelvo_confirm.h"
#include "ui/notification/notification_bar.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {
QCoro::Task<> putBack(QPointer<QWidget> screen, QPointer<RecordingsLibrary> library, TrashedRecording trashed) {
  if (!library) co_return;
  QString said;
  try {
    const QString path = co_await library->restore(trashed);
    said = QStringLiteral("Put back: ") + RecordingsLibrary::nameOf(path);
  } catch (const std::exception& error) {
    said = QStringLiteral("Could not put it back: ") + QString::fromUtf8(error.what());
  }
  // The outcome is shown only while the screen still exists; a failed restore is caught and
  // reported, not rethrown.
  if (screen) NotificationBar::show(screen, said);
}

QCoro::Task<bool> askToDeleteForGood(QWidget* context, QString name) {
  KelvoConfirmOptions options;
  options.words = QStringLiteral("It cannot go to the trash. ") + kGoneForGood;
  options.cancelLabel = QStringLiteral("Keep");
  options.tone = ButtonTone::danger;
  co_return co_await kelvoConfirm(context, QStringLiteral("Delete"), QStringLiteral("Delete %1?").arg(name), options);
}
}  // namespace

QCoro::Task<> deleteFromLibrary(QWidget* context, RecordingsLibrary& library, QString path) {
  QPointer<QWidget> screen(context);
  QPointer<RecordingsLibrary> keeper(&library);
  const QString name = RecordingsLibrary::nameOf(path);
  const std::optional<TrashedRecording> trashed = co_await library.trash(path);
  if (!keeper) co_return;
  if (!trashed) {
    if (!screen) co_return;
    const bool forGood = co_await askToDeleteForGood(screen, name);
    if (forGood && keeper) co_await keeper->remove(path);
    co_return;
  }
  // Shared by both callbacks, so a dismissal after Undo does not also let go of the entry being
  // restored.
  auto undone = std::make_shared<bool>(false);
  NotificationAction undo;
  undo.label = QStringLiteral("Undo");
  undo.run = [screen, keeper, undone, trashed = *trashed] {
    *undone = true;
    startDetached(putBack(screen, keeper, trashed), QStringLiteral("recording restore"));
  };
  undo.gone = [keeper, undone, trashed = *trashed] {
    if (!*undone && keeper) keeper->letGoOfTrashed(trashed);
  };
  if (screen) {
    NotificationBar::show(screen, QStringLiteral("Moved to the trash: ") + name, std::move(undo));
  } else {
    // With the screen gone no banner can show, so the trashed entry is let go at once.
    undo.gone();
  }
}
