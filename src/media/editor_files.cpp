/*
 * Keeps each recording's draft (through MediaDrafts) and its work folder under
 * "<support>/audio_edit" in step with the recording's path. Every change (move, removal, orphan
 * sweep) goes through _inTurn, which chains it onto the future in _last, so changes run one at a
 * time in the order they were asked for. _held maps each recording an editor has open to the path
 * it has now. While a recording is held, moved and removed only update that entry, and letGo later
 * queues the move or removal. File-system work runs on worker threads through onWorker.
 */
#include "media/editor_files.h"

#include "base/debug_log.h"
#include "base/detached.h"
#include "base/file_error.h"
#include "base/on_worker.h"
#include "base/one_shot.h"
#include "media/media_drafts.h"
#include "platform/standard_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <qcoro/qcorofuture.h>

#include <filesystem>
#include <system_error>

namespace {
const QString kContext = QStringLiteral("editor files");

// Built from UTF-16, so the path's characters carry over regardless of the local 8-bit encoding.
std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// remove_all takes a link away without following it.
void removeFolder(const QString& folder) {
  // The error_code overload reports a failure here instead of throwing, so a folder that cannot be
  // removed is only logged; a folder that does not exist is no error to remove_all.
  std::error_code error;
  std::filesystem::remove_all(fsPath(folder), error);
  if (error) debugLog(kContext, QString::fromLocal8Bit(error.message()));
}

// The draft's own files lie in the folder that moved: they are named where they are now.
QJsonObject movedAlong(QJsonObject draft, const QString& fromFolder, const QString& toFolder) {
  // Only paths strictly inside fromFolder are rewritten. For example, with fromFolder
  // "/s/audio_edit/1a", "/s/audio_edit/1a/w.wav" becomes toFolder + "/w.wav". The added '/' keeps
  // a sibling such as "/s/audio_edit/1ab/x" unchanged.
  for (const QString key : {QStringLiteral("work"), QStringLiteral("clip")}) {
    const QString file = draft.value(key).toString();
    if (file.startsWith(fromFolder + QLatin1Char('/'))) draft.insert(key, toFolder + file.mid(fromFolder.size()));
  }
  return draft;
}

QCoro::Task<> blockingWork(std::function<void()> work) { co_await onWorker(work); }
}  // namespace

EditorFiles::EditorFiles(MediaDrafts& drafts, QString supportFolder, QObject* parent)
    : QObject(parent), _drafts(drafts), _support(std::move(supportFolder)) {
  // _last starts as an already finished future, so the first change queued by _inTurn runs at
  // once.
  OneShot<void> nothingBefore;
  nothingBefore.complete();
  _last = nothingBefore.future();
}

EditorFiles& EditorFiles::instance() {
  // Created on first use and never deleted; it uses the shared drafts and the default support
  // folder.
  static auto* files = new EditorFiles(MediaDrafts::instance());
  return *files;
}

QString EditorFiles::_workRoot() const {
  const QString support = _support.isEmpty() ? StandardFolders::instance().support() : _support;
  return support + QStringLiteral("/audio_edit");
}

QString EditorFiles::workFolderOf(const QString& recording) const {
  return _workRoot() + QLatin1Char('/') + MediaDrafts::fingerprint(recording);
}

// Key and value both start as the path the recording was opened under; moved and removed then
// change only the value.
void EditorFiles::hold(const QString& recording) { _held.insert(recording, recording); }

void EditorFiles::letGo(const QString& recording, bool keep) {
  if (!_held.contains(recording)) return;
  const QString now = _held.take(recording);
  Change change;
  // An empty `now` means removed ran while the recording was held, so removal wins over `keep`.
  if (!keep || now.isEmpty()) {
    change = [this, recording] { return _remove(recording); };
  } else if (now != recording) {
    change = [this, recording, now] { return _move(recording, now); };
  } else {
    return;
  }
  // Detached so that letGo returns at once; the change still runs after every change queued before
  // it.
  startDetached(_inTurn(std::move(change)), kContext);
}

QCoro::Task<> EditorFiles::settled() {
  // Copied at the call, so this waits only for changes queued so far, not for ones queued while it
  // waits.
  const QFuture<void> last = _last;
  co_await last;
}

QCoro::Task<> EditorFiles::moved(QString from, QString to) {
  // Matched by current path, so renames chain while held. For example, a→a, then moved(a,b) gives
  // a→b, moved(b,c) gives a→c, and letGo moves the files from a to c.
  for (QString& now : _held) {
    if (now != from) continue;
    now = to;
    co_return;
  }
  // Named: g++ 12 destroys a lambda temporary inside co_await twice.
  const Change move = [this, from, to] { return _move(from, to); };
  co_await _inTurn(move);
}

QCoro::Task<> EditorFiles::removed(QString recording) {
  for (QString& now : _held) {
    if (now != recording) continue;
    now.clear();
    co_return;
  }
  const Change remove = [this, recording] { return _remove(recording); };
  co_await _inTurn(remove);
}

QCoro::Task<> EditorFiles::removeOrphans(QStringList recordings) {
  // Both the opened path and the current path of each held recording count as live, so files under
  // either name survive the sweep.
  for (auto held = _held.cbegin(); held != _held.cend(); ++held) recordings << held.key() << held.value();
  QSet<QString> drafts, folders;
  for (const QString& recording : std::as_const(recordings)) {
    drafts << MediaDrafts::keyOf(recording);
    folders << MediaDrafts::fingerprint(recording);
  }
  // Everything is captured by value, so the sweep on the worker thread reads no member.
  const auto sweep = [draftFolder = _drafts.folder(), workRoot = _workRoot(), drafts, folders] {
    // Only the editor's own names are looked at: anything else there is left alone.
    const QStringList draftFiles = QDir(draftFolder).entryList({QStringLiteral("audio_edit-*.json"),
                                                                QStringLiteral("audio_edit-*.json.tmp")},
                                                               QDir::Files | QDir::Hidden);
    for (const QString& name : draftFiles) {
      // Keeps the name up to its first '.': "audio_edit-x.json" and "audio_edit-x.json.tmp" both
      // reduce to the key "audio_edit-x".
      if (!drafts.contains(name.section(QLatin1Char('.'), 0, 0))) QFile::remove(draftFolder + QLatin1Char('/') + name);
    }
    for (const QString& name : QDir(workRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      if (!folders.contains(name)) removeFolder(workRoot + QLatin1Char('/') + name);
    }
  };
  const Change removeThem = [sweep] { return blockingWork(sweep); };
  co_await _inTurn(removeThem);
}

QCoro::Task<> EditorFiles::_inTurn(Change change) {
  // _last is replaced before the await, so a change queued while this one waits chains behind it.
  // If the object is gone, the change is skipped, but done still completes. A thrown
  // std::exception is logged and the chain goes on.
  QPointer<EditorFiles> self(this);
  const QFuture<void> before = _last;
  OneShot<void> done;
  _last = done.future();
  co_await before;
  if (self) {
    try {
      co_await change();
    } catch (const std::exception& error) {
      debugLog(kContext, error);
    }
  }
  done.complete();
}

QCoro::Task<> EditorFiles::_move(QString from, QString to) {
  if (from == to) co_return;
  QPointer<EditorFiles> self(this);
  const QString fromFolder = workFolderOf(from), toFolder = workFolderOf(to);
  // Loaded before the clears so its contents can be saved under the new key; load also returns a
  // draft that is still queued or being written.
  const std::optional<QJsonObject> draft = co_await _drafts.load(from);
  if (!self) co_return;
  // Whatever lies at the new name belongs to a recording that is gone.
  co_await _drafts.clear(to);
  if (!self) co_return;
  const auto moveFolder = [fromFolder, toFolder] {
    // Clears the target first so the rename has no folder in its way; a missing source folder
    // means there is nothing to move.
    removeFolder(toFolder);
    if (!QFileInfo(fromFolder).isDir()) return;
    std::error_code error;
    std::filesystem::rename(fsPath(fromFolder), fsPath(toFolder), error);
    if (error) {
      // The throw leaves _move before the old draft is cleared or saved anew; _inTurn logs it.
      throw FileError(QStringLiteral("Could not move %1 to %2: %3")
                          .arg(fromFolder, toFolder, QString::fromLocal8Bit(error.message())));
    }
  };
  co_await onWorker(moveFolder);
  if (!self) co_return;
  co_await _drafts.clear(from);
  // save is not awaited: it queues the write and returns.
  if (self && draft) _drafts.save(to, movedAlong(*draft, fromFolder, toFolder));
}

QCoro::Task<> EditorFiles::_remove(QString recording) {
  const auto remove = [folder = workFolderOf(recording)] { removeFolder(folder); };
  co_await _drafts.clear(recording);
  co_await onWorker(remove);
}
