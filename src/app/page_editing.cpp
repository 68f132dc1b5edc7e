#include "app/page_editing.h"

#include "app/recordings_library.h"
#include "ui/notification/notification_bar.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace {
// What one editing visit knows: the recording as it is now called, and the next part's number.
struct Visit {
  QString path;
  int nextPart = 2;
};

// The editor's callbacks own what they use: the page that holds them may close while they wait.
QCoro::Task<> keepNewSound(QPointer<RecordingsLibrary> library, std::shared_ptr<Visit> visit, QString newPath) {
  if (!library) co_return;
  const QString name = RecordingsLibrary::nameOf(visit->path) + QStringLiteral(" (part %1)").arg(visit->nextPart++);
  co_await library->keep(std::move(newPath), name);
}

QCoro::Task<> renameRecording(QPointer<RecordingsLibrary> library, std::shared_ptr<Visit> visit,
                              std::function<void(const QString&)> say, QString newName) {
  if (!library) co_return;
  const RenameOutcome outcome = co_await library->renameFile(visit->path, std::move(newName));
  if (outcome.renamedTo) visit->path = *outcome.renamedTo;
  if (!outcome.refusal.isEmpty()) say(outcome.refusal);
}
}  // namespace

QCoro::Task<> editRecordingInLibrary(QWidget* context, RecordingsLibrary& library, QString path,
                                     OpenAudioEditor openEditor) {
  if (!openEditor)
    openEditor = [](QWidget* at, QString file, AudioEditPage::OnNewSound onNewSound, QString name,
                    AudioEditPage::OnRename onRename) {
      return editAudioRecording(at, std::move(file), std::move(onNewSound), std::move(name), std::move(onRename));
    };
  QPointer<QWidget> screen(context);
  QPointer<RecordingsLibrary> keeper(&library);
  auto visit = std::make_shared<Visit>(Visit{path});
  const std::function<void(const QString&)> say = [screen](const QString& text) {
    if (screen) NotificationBar::show(screen, text);
  };
  AudioEditPage::OnNewSound onNewSound = [keeper, visit](QString newPath) {
    return keepNewSound(keeper, visit, std::move(newPath));
  };
  AudioEditPage::OnRename onRename = [keeper, visit, say](QString newName) {
    return renameRecording(keeper, visit, say, std::move(newName));
  };

  const std::optional<QString> result =
      co_await openEditor(context, path, std::move(onNewSound), RecordingsLibrary::nameOf(path), std::move(onRename));
  // Done without a change hands back the recording it was opened on, whatever it is called now.
  if (!result || *result == path || *result == visit->path || !keeper) co_return;
  const QString used = co_await keeper->keep(*result, RecordingsLibrary::nameOf(visit->path) + " (edited)");
  say(QStringLiteral("Saved as ") + used);
}
