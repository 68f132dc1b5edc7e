#include "app/page_recording.h"

#include "app/recordings_library.h"
#include "base/debug_log.h"
#include "chunked_transcriber/live_recording_transcript.h"
#include "sound_recorder/active_recording.h"
#include "sound_recorder/background_record_page.h"
#include "sound_recorder/recording_place.h"
#include "ui/notification/notification_bar.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorofuture.h>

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
  try {
    co_await recording.whileSaving(library.keep(*path, name));
  } catch (const std::exception& error) {
    // The take stays in the staging folder, where the next start recovers it.
    debugLog(QStringLiteral("recording keep"), error);
    co_return;
  }
  if (page) NotificationBar::show(page, why.value_or(QStringLiteral("Recorded: ") + name));
}
