/*
 * Runs the page's save, smaller-copy and share flows as detached coroutines, each reporting its
 * outcome on the page's notification bar. runSave loads the quality setting and may make a shrunk
 * copy while the active recording shows its saving state. It then hands the file to the save
 * dialog, removes any copy and marks the original saved. runSaveSmaller asks for a rate first, and
 * runShare may run runSave before sharing. Each flow holds a QPointer to itself and checks it
 * again after each await, so a page closed meanwhile gets no message.
 */
#include "app/recording_saving.h"

#include "audio_editor/audio_shrink.h"
#include "audio_editor/audio_shrink_ask.h"
#include "base/desktop_words.h"
#include "base/detached.h"
#include "base/on_worker.h"
#include "media/audio_save_quality.h"
#include "media/save_file_dialog.h"
#include "media/saved_recordings.h"
#include "media/share_sheet.h"
#include "sound_recorder/active_recording.h"
#include "ui/dialogs/kelvo_confirm.h"
#include "ui/notification/notification_bar.h"

#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorofuture.h>

RecordingSaving::RecordingSaving(QWidget* page) : RecordingSaving(page, Parts()) {}

// Any part left null or empty is filled from the program's singletons or the page's save dialog,
// so later code uses the parts without checking them.
RecordingSaving::RecordingSaving(QWidget* page, Parts parts) : QObject(page), _page(page), _parts(std::move(parts)) {
  if (!_parts.askWhere) _parts.askWhere = saveFileDialog(page);
  if (!_parts.shareSheet) _parts.shareSheet = &ShareSheet::platform();
  if (!_parts.saved) _parts.saved = &SavedRecordings::instance();
  if (!_parts.quality) _parts.quality = &AudioSaveQuality::instance();
  if (!_parts.shrink) _parts.shrink = &AudioShrink::instance();
  if (!_parts.recording) _parts.recording = &ActiveRecording::instance();
}

void RecordingSaving::save(const QString& file) {
  // The wrapper awaits runSave and drops its bool, so startDetached gets a task without a result
  // like the other flows; the inner task is moved in so the wrapper owns it.
  auto saving = [](QCoro::Task<bool> inner) -> QCoro::Task<> { co_await std::move(inner); };
  startDetached(saving(runSave(file)), QStringLiteral("save a copy"));
}

void RecordingSaving::saveSmaller(const QString& file) {
  startDetached(runSaveSmaller(file), QStringLiteral("save a copy"));
}

void RecordingSaving::share(const QString& file) { startDetached(runShare(file), QStringLiteral("share")); }

QCoro::Task<void> RecordingSaving::shareOutsideOn(QPointer<RecordingSaving> saving, QByteArray bytes, QString mimeType,
                                                  QString fileName) {
  // When the object has gone before this runs, the task ends at once with nothing shared.
  if (saving) co_await saving->shareOutside(std::move(bytes), std::move(mimeType), std::move(fileName));
}

QCoro::Task<void> RecordingSaving::saveBytesOn(QPointer<RecordingSaving> saving, QByteArray bytes, QString fileName) {
  if (saving) co_await saving->saveBytes(std::move(bytes), std::move(fileName));
}

QCoro::Task<void> RecordingSaving::saveBytes(QByteArray bytes, QString fileName) {
  // Guards against this object being destroyed while the dialog or the write is awaited.
  QPointer<RecordingSaving> self(this);
  std::optional<QString> saved;
  QString failure;
  try {
    // An exception from the dialog or the write becomes the text after "Not saved: "; an empty
    // result with no exception says nothing at all.
    saved = co_await saveBytesToDevice(std::move(bytes), std::move(fileName), _parts.askWhere);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // Once this object has gone, neither the failure nor the saved place is told.
  if (!self) co_return;
  if (!failure.isEmpty()) _say(QStringLiteral("Not saved: ") + failure);
  if (saved) _saySaved(*saved);
}

void RecordingSaving::_say(const QString& text) const {
  if (_page) NotificationBar::show(_page, text);
}

void RecordingSaving::_saySaved(const QString& savedPath) const {
  if (!_page) return;
  NotificationAction show;
  show.label = QStringLiteral("Show in folder");
  // The action captures copies of the page pointer, the sheet and the path rather than this, so
  // "Show in folder" still works after this object has gone.
  show.run = [page = _page, sheet = _parts.shareSheet, savedPath] {
    startDetached(_showSaved(page, sheet, savedPath), QStringLiteral("show in folder"));
  };
  NotificationBar::show(_page, savedToWords(savedPath), std::move(show));
}

QCoro::Task<void> RecordingSaving::_showSaved(QPointer<QWidget> page, ShareSheet* sheet, QString path) {
  const bool shown = co_await sheet->showInFileManager(path);
  // When the page has closed before the file manager answers, the failure line is skipped.
  if (!shown && page) NotificationBar::show(page, QStringLiteral("Could not open the file manager."));
}

QCoro::Task<void> RecordingSaving::_removeQuietly(QStringList files) {
  const auto remove = [files] {
    // Results are ignored, so a copy that is already gone or cannot be deleted stops nothing; the
    // deletes run on a worker.
    for (const QString& file : files) QFile::remove(file);
  };
  co_await onWorker(remove);
}

QCoro::Task<bool> RecordingSaving::runSave(QString file, std::optional<int> rate) {
  QPointer<RecordingSaving> self(this);
  const Parts parts = _parts;  // the page may go while this runs; the parts outlive it
  QString name = QFileInfo(file).fileName();
  QStringList temporary;
  std::optional<QString> outcome;
  QString failure;
  try {
    co_await parts.quality->load();
    // An explicit rate wins over the setting loaded just above. A rate below 1, such as 0, makes
    // no copy, and the recording itself is saved under its own name.
    const int bitsPerSecond = rate.value_or(parts.quality->bitsPerSecond());
    QString toSave = file;
    if (bitsPerSecond >= 1) {
      // The shrink runs inside whileSaving so the active recording shows its saving strip
      // meanwhile. A result equal to file means there is no separate copy: nothing is queued for
      // removal and the name stays.
      const QString copy = co_await parts.recording->whileSaving(parts.shrink->atQuality(file, bitsPerSecond));
      if (copy != file) {
        toSave = copy;
        temporary.append(copy);
        name = AudioShrink::copyName(name);
      }
    }
    outcome = co_await saveFileToDevice(toSave, name, parts.askWhere);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // The copy goes whatever happened, also when the page has gone meanwhile.
  co_await _removeQuietly(temporary);
  // A failure reports and returns false before markSaved, so a recording that failed to save is
  // never marked.
  if (!failure.isEmpty()) {
    if (self) _say(QStringLiteral("Not saved: ") + failure);
    co_return false;
  }
  // No outcome and no exception: nothing was saved and nothing is said.
  if (!outcome) co_return false;
  // The place is told before markSaved is awaited. The mark is still recorded when this object has
  // gone, because the parts were copied above.
  if (self) _saySaved(*outcome);
  co_await parts.saved->markSaved(file);
  co_return true;
}

QCoro::Task<void> RecordingSaving::runSaveSmaller(QString file) {
  QPointer<RecordingSaving> self(this);
  // An empty rate ends the flow without saving. So does the page or this object going away while
  // the question was open.
  const std::optional<int> rate = co_await AudioShrinkAsk::ask(_page, file, *_parts.shrink);
  if (!self || !_page || !rate) co_return;
  // The chosen rate overrides the setting for this save only; runSave does the reporting.
  co_await runSave(file, rate);
}

QCoro::Task<void> RecordingSaving::runShare(QString file) {
  QPointer<RecordingSaving> self(this);
  // Only recordings never saved get the question; a page closed during the check ends the flow
  // before anything shows.
  const bool saved = co_await _parts.saved->wasSaved(file);
  if (!self || !_page) co_return;
  if (!saved) {
    KelvoConfirmOptions options;
    options.icon = QStringLiteral("save");
    options.words = DesktopWords::kSaveBeforeShareWords;
    options.cancelLabel = QStringLiteral("Just share");
    options.dismissible = Dismissible::no;
    // True picks "Save, then share"; the "Just share" button gives false and goes straight to
    // sharing.
    const bool saveFirst =
        co_await kelvoConfirm(_page, QStringLiteral("Save, then share"), DesktopWords::kSaveBeforeShareTitle, options);
    if (!self || !_page) co_return;
    // Sharing goes on whether the save worked, failed or was cancelled.
    if (saveFirst) co_await runSave(file);
    // The save may have awaited a dialog, so the page is checked again before the sheet opens.
    if (!self || !_page) co_return;
  }
  // The recording's own file: what is copied or shown from it is still there after the program closes.
  const QList<SharedFile> files{SharedFile{file, QStringLiteral("audio/mp4")}};
  // The file is offered as audio/mp4 whatever its extension.
  co_await _parts.shareSheet->share(_page, files);
}

QCoro::Task<void> RecordingSaving::shareOutside(QByteArray bytes, QString mimeType, QString fileName) {
  // Nothing is offered once the page has gone.
  if (!_page) co_return;
  // The leading :: calls the free function of the same name rather than this member.
  co_await ::shareOutside(_page, *_parts.shareSheet, std::move(bytes), std::move(mimeType), std::move(fileName));
}
