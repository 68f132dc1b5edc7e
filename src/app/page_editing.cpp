#include "app/page_editing.h"

#include "app/recordings_library.h"
#include "audio_editor/carried_words.h"
#include "base/on_worker.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "sound_recorder/recording_place.h"
#include "ui/notification/notification_bar.h"

#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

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

// The edited recording's transcript follows the one it was edited from: the words of the
// stretches kept are carried over and the rest is written down; where the times are not known,
// or the words were kept before they had times, all of it is written down again. A recording
// never written down gives nothing to follow.
QCoro::Task<> followTranscript(QPointer<RecordingsLibrary> library, QString from, QString to,
                               std::optional<SoundTimeMap> times) {
  if (!library) co_return;
  const TranscriptShelf* shelf = &library->transcripts().shelf();
  const auto read = [shelf, from] { return std::pair(shelf->read(from), shelf->readWords(from)); };
  const auto [text, words] = co_await onWorker(read);
  if (!library || !text) co_return;
  RecordingTranscripts& transcripts = library->transcripts();
  if (!times || !words) {
    transcripts.queue({to});
    co_return;
  }
  const CarriedWords carried = carryWords(*times, *words);
  QList<PieceTime> stretches;
  for (const SoundRange& stretch : carried.toWriteDown)
    stretches.append({std::chrono::milliseconds(stretch.start), std::chrono::milliseconds(stretch.span())});
  transcripts.follow(to, carried.words, stretches);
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

  const std::optional<EditedSound> result =
      co_await openEditor(context, path, std::move(onNewSound), RecordingsLibrary::nameOf(path), std::move(onRename));
  // Done without a change hands back the recording it was opened on, whatever it is called now.
  if (!result || result->path == path || result->path == visit->path || !keeper) co_return;
  const QString extension = RecordingPlace::extensionOf(result->path).value_or(QStringLiteral(".m4a"));
  const QString used = co_await keeper->keep(result->path, RecordingsLibrary::nameOf(visit->path) + " (edited)");
  say(QStringLiteral("Saved as ") + used);
  const QString kept = QFileInfo(visit->path).path() + QLatin1Char('/') + used + extension;
  co_await followTranscript(keeper, visit->path, kept, result->times);
}
