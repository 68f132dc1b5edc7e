/*
 * Keeps the home list of one folder and its lengths. read() replaces _files and the error state
 * from listRecordings(), then starts readLengths() without waiting for it. readLengths() measures
 * one path at a time from a copy of the files and caches each result, even an unknown one, so no
 * path is measured twice. Every visible change emits changed().
 */
#include "app/recording_list.h"

#include "base/debug_log.h"
#include "base/detached.h"
#include "base/file_error.h"
#include "transcriber/minute_transcriber.h"

#include <QDir>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
[[noreturn]] void fail(const QString& what, const std::error_code& code) {
  throw FileError(what + QStringLiteral(": ") + QString::fromLocal8Bit(code.message()));
}
}  // namespace

RecordingList::RecordingList(QString folder, Measure measure, QObject* parent)
    : QObject(parent), _folder(std::move(folder)), _measure(std::move(measure)) {
  // Without a measure given, lengths come from MinuteTranscriber::secondsOf.
  if (!_measure) _measure = &MinuteTranscriber::secondsOf;
}

std::optional<RecordingList::Length> RecordingList::lengthOf(const QString& path) const {
  const auto found = _lengths.constFind(path);
  if (found == _lengths.constEnd()) return std::nullopt;
  return *found;
}

QStringList RecordingList::listRecordings(const QString& folder) {
  if (!QDir().mkpath(folder)) throw FileError(QStringLiteral("Could not make the folder %1").arg(folder));
  struct Entry {
    fs::file_time_type modified;
    QString path;
  };
  std::vector<Entry> entries;
  std::error_code code;
  fs::directory_iterator walk(fs::path(folder.toStdU16String()), code);
  if (code) fail(QStringLiteral("Could not list %1").arg(folder), code);
  for (; walk != fs::directory_iterator(); walk.increment(code)) {
    if (code) fail(QStringLiteral("Could not list %1").arg(folder), code);
    // The path is built from UTF-16, so names keep their characters on every platform.
    const QString path = QString::fromStdU16String(walk->path().u16string());
    // Sub-folders (the transcripts among them) and half-written files are no recordings.
    if (!walk->is_regular_file(code) || path.endsWith(QStringLiteral(".part"))) continue;
    const fs::file_time_type modified = walk->last_write_time(code);
    // An entry whose time cannot be read is skipped rather than failing the whole listing.
    if (code) continue;  // gone since it was listed
    entries.push_back({modified, path});
  }
  if (code) fail(QStringLiteral("Could not list %1").arg(folder), code);
  // std::sort is not stable, so files with equal times come out in no set order.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.modified > b.modified; });
  QStringList files;
  files.reserve(qsizetype(entries.size()));
  for (const Entry& entry : entries) files << entry.path;
  return files;
}

QCoro::Task<void> RecordingList::read() {
  QStringList files;
  try {
    files = listRecordings(_folder);
  } catch (const std::exception& failure) {
    const QString error = QString::fromUtf8(failure.what());
    debugLog(QStringLiteral("recordings not read"), error);
    // Loading ends even on failure, so the screen shows the error and not a wait.
    _loading = false;
    _error = QStringLiteral("Your recordings could not be read: ") + error;
    emit changed();
    co_return;
  }
  _files = std::move(files);
  _loading = false;
  // A read that works again shows the list again.
  _error.reset();
  emit changed();
  // Runs detached, so read() finishes before any length is known.
  startDetached(readLengths(), QStringLiteral("recording lengths"));
}

QCoro::Task<void> RecordingList::readLengths() {
  if (_measuring) co_return;
  _measuring = true;
  QPointer<RecordingList> self(this);
  // A copy, so a read() that replaces _files during an await does not change this loop.
  const QStringList files = _files;
  try {
    for (const QString& path : files) {
      if (_lengths.contains(path)) continue;
      const std::optional<double> seconds = co_await _measure(path);
      if (!self) co_return;
      // Rounded to whole milliseconds, for example 12.3456 s becomes 12346 ms; a path with no
      // seconds is still recorded, so it is not measured again.
      _lengths.insert(path, seconds ? Length(std::chrono::milliseconds(std::llround(*seconds * 1000))) : Length());
      emit changed();
    }
  } catch (...) {
    // Cleared before rethrowing, so a later call can start a new pass.
    if (self) _measuring = false;
    throw;
  }
  _measuring = false;
}
