#include "app/start_up_recovery.h"

#include "app/recording_files.h"
#include "app/recordings_library.h"
#include "base/debug_log.h"
#include "base/on_worker.h"
#include "base/state_error.h"
#include "app/recordings_page.h"
#include "media/editor_files.h"
#include "sound_recorder/take_recovery.h"
#include "ui/navigator/navigator.h"
#include "ui/notification/notification_bar.h"

#include <QPointer>

QCoro::Task<> recoverCutShortTakes(Navigator* navigator, RecordingsLibrary& library) {
  QPointer<Navigator> guard(navigator);
  TakeRecovery recovery([&library](QString source, QString name) { return library.keep(source, name); });
  const QStringList waited = co_await recovery.keepWaiting();
  QStringList names;
  QString missingLayer;
  try {
    names = co_await recovery.recover();
  } catch (const StateError& error) {
    // The media layer is missing: the one time the program says so unasked.
    missingLayer = error.message();
  }
  QStringList said;
  if (!waited.isEmpty()) said << TakeRecovery::waitedMessage(waited);
  if (!names.isEmpty()) said << TakeRecovery::message(names);
  if (!missingLayer.isEmpty()) said << missingLayer;
  if (said.isEmpty() || !guard) co_return;
  // The banner lies over whichever screen shows; the home screen is always there to anchor it.
  if (auto* home = guard->findChild<RecordingsPage*>()) NotificationBar::show(home, said.join(QStringLiteral(". ")));
}

QCoro::Task<> removeEditorOrphans(RecordingsLibrary& library, EditorFiles& files) {
  // Listed here rather than taken from the library, whose list may be older than the folder.
  const auto list = [folder = library.folderPath()] {
    QStringList paths;
    for (const RecordingFile& file : listRecordings(folder)) paths << file.path;
    return paths;
  };
  QStringList recordings;
  try {
    recordings = co_await onWorker(list);
  } catch (const std::exception& error) {
    // Unread, nothing is known to be gone.
    debugLog(QStringLiteral("editor files"), error);
    co_return;
  }
  co_await files.removeOrphans(std::move(recordings));
}
