#include "app/page_recording.h"

#include "app/recordings_library.h"
#include "base/debug_log.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "chunked_transcriber/live_recording_transcript.h"
#include "sound_recorder/active_recording.h"
#include "sound_recorder/background_record_page.h"
#include "sound_recorder/recording_place.h"
#include "sound_recorder/take_recovery.h"
#include "ui/notification/notification_bar.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorofuture.h>

namespace {
QString couldNotKeepMessage(const QString& reason) {
  return QStringLiteral("Could not keep the recording: ") + reason +
         QStringLiteral(". It is safe and will be kept when the folder can be written.");
}
}  // namespace

QCoro::Task<> recordIntoLibrary(QWidget* context, RecordingsLibrary& library) {
  ActiveRecording& recording = ActiveRecording::instance();
  if (recording.started() || recording.starting()) {
    openRecordView(context);
    co_return;
  }
  QPointer<QWidget> page(context);
  const std::optional<QString> path = co_await recordAudio(context, std::make_shared<LiveRecordingTranscript>());
  if (!path) co_return;
  // A take that ended by itself says why instead of "Recorded: ".
  const std::optional<QString> why = recording.takeEndedByItself(*path);
  const QString name = RecordingPlace::clockName(QDateTime::currentDateTime());
  TakeRecovery waiting([&library](QString source, QString name) { return library.keep(source, name); });
  std::optional<QString> refused;
  try {
    co_await recording.whileSaving(library.keep(*path, name));
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("recording keep"), error);
    refused = reasonOf(error);
  }
  if (refused) {
    // The take stays whole in the staging folder and waits there, under its name, for a stop
    // or a start at which the folder takes it.
    const auto mark = [take = *path, name] { TakeRecovery::markWaiting(take, name); };
    try {
      co_await onWorker(mark);
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("recording keep"), error);  // then the next start recovers it all the same
    }
    if (page) NotificationBar::show(page, couldNotKeepMessage(*refused));
    co_return;
  }
  const QStringList kept = co_await waiting.keepWaiting();
  QString said = why.value_or(QStringLiteral("Recorded: ") + name);
  // The reason a take ended by itself is a sentence already.
  if (!kept.isEmpty()) said += (why ? QStringLiteral(" ") : QStringLiteral(". ")) + TakeRecovery::waitedMessage(kept);
  if (page) NotificationBar::show(page, said);
}
