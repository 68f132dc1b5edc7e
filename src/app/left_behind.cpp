/*
 * Removes leftovers in a fixed order and adds up the count from each step. The scratch folders go
 * first. Then come part files in the support folder, journals under transcripts, drafts under
 * drafts, and part files in the recordings folder. An empty support or recordings place skips its
 * steps.
 */
#include "app/left_behind.h"

#include "base/debug_log.h"
#include "base/on_worker.h"
#include "base/part_files.h"
#include "base/scratch_folder.h"
#include "platform/standard_folders.h"
#include "sound_recorder/recording_place.h"

#include <QFileInfo>
#include <QStringList>

int removeLeftBehind(const LeftBehindPlaces& places) {
  const QStringList scratch = ScratchFolder::removeLeftBehind(places.temporary);
  int removed = int(scratch.size());
  const auto fresh = [](const QString& name) { return PartFiles::isPart(name); };
  if (!places.support.isEmpty()) {
    removed += PartFiles::removeLeftBehind(places.support, fresh, true);
    removed += PartFiles::removeLeftBehind(places.support + QStringLiteral("/transcripts"), [](const QString& name) {
      return name.endsWith(QStringLiteral(".json.part"));
    });
    removed += PartFiles::removeLeftBehind(places.support + QStringLiteral("/drafts"), [](const QString& name) {
      return name.endsWith(QStringLiteral(".json.tmp"));
    });
  }
  if (!places.recordings.isEmpty()) removed += PartFiles::removeLeftBehind(places.recordings, fresh, true);
  return removed;
}

// The temporary place is left empty, which the header takes to mean the temporary folder. The scan
// runs through onWorker, and only a nonzero count is logged.
QCoro::Task<> removeLeftBehindAtStart() {
  const auto clean = [] {
    StandardFolders& folders = StandardFolders::instance();
    const int removed = removeLeftBehind({{}, folders.support(), RecordingPlace::recordingsFolder(folders)});
    if (removed > 0) debugLog(QStringLiteral("leftovers"), QStringLiteral("removed %1 left by a run cut short").arg(removed));
  };
  co_await onWorker(clean);
}
