/*
 * Caches recording lengths by path and measures them in passes. measure() queues the paths it has
 * not seen and starts _atOnce _measureSome() tasks. Each task pulls paths through _next(), which
 * serves the preferred paths first and then the queue in list order, and stores the results in
 * _lengths. One failure stops the whole pass and is thrown to the caller of measure().
 */
#include "app/recording_lengths.h"

#include "base/state_error.h"
#include "platform/ffmpeg_runner.h"

#include <QPointer>
#include <QScopeGuard>

#include <cmath>
#include <vector>

// atOnce is clamped to at least 1, so 0 or a negative count still gives one measurer; an empty
// measure falls back to probeSeconds.
RecordingLengths::RecordingLengths(Measure measure, int atOnce, QObject* parent)
    : QObject(parent), _measure(std::move(measure)), _atOnce(std::max(1, atOnce)) {
  if (!_measure) _measure = &RecordingLengths::probeSeconds;
}

std::optional<RecordingLengths::Length> RecordingLengths::lengthOf(const QString& path) const {
  const auto found = _lengths.constFind(path);
  if (found == _lengths.constEnd()) return std::nullopt;
  return *found;
}

// Does nothing for a path that was never measured; QHash::insert replaces any length already held
// for `to`.
void RecordingLengths::moved(const QString& from, const QString& to) {
  const auto found = _lengths.constFind(from);
  if (found == _lengths.constEnd()) return;
  const Length length = *found;
  _lengths.remove(from);
  _lengths.insert(to, length);
}

// A duration that is not a number, or that is infinite, gives none; exceptions other than the two
// caught here reach the caller.
QCoro::Task<std::optional<double>> RecordingLengths::probeSeconds(QString path) {
  try {
    const MediaInfo info = co_await FfmpegRunner::instance().probe(path);
    bool ok = false;
    const double seconds = info.duration.toDouble(&ok);
    if (ok && std::isfinite(seconds)) co_return seconds;
  } catch (const MediaProbeError&) {
    // Not media, or gone: its length stays unknown.
  } catch (const StateError&) {
    // No media layer in this run: nothing can be measured.
  }
  co_return std::nullopt;
}

QCoro::Task<void> RecordingLengths::measure(QStringList files) {
  // A call made while a pass runs returns here, before its files are queued.
  if (_measuring) co_return;
  _measuring = true;
  QPointer<RecordingLengths> self(this);
  for (const QString& path : files) {
    // Skips paths already measured or already waiting, including duplicates within `files`.
    if (_lengths.contains(path) || _waitingSet.contains(path)) continue;
    _waiting.push_back(path);
    _waitingSet.insert(path);
  }
  _failure = nullptr;
  // Tasks start at once; the few measurers share the waiting files between them.
  std::vector<QCoro::Task<void>> measurers;
  for (int i = 0; i < _atOnce; ++i) measurers.push_back(_measureSome());
  for (QCoro::Task<void>& measurer : measurers) co_await std::move(measurer);
  if (!self) co_return;
  _measuring = false;
  // std::exchange clears _failure before the throw, so the next pass starts clean.
  if (_failure) std::rethrow_exception(std::exchange(_failure, nullptr));
}

QCoro::Task<void> RecordingLengths::_measureSome() {
  QPointer<RecordingLengths> self(this);
  while (std::optional<QString> path = _next()) {
    try {
      const std::optional<double> seconds = co_await _measure(*path);
      if (!self) co_return;
      // Seconds are rounded to whole milliseconds, so 65.4996 s is stored as 65500 ms; no seconds
      // are stored as measured but unknown.
      _lengths.insert(*path, seconds ? Length(std::chrono::milliseconds(std::llround(*seconds * 1000))) : Length());
      emit measured(*path);
    } catch (...) {
      if (!self) co_return;
      // The pass ends here: the others stop taking files once they finish theirs.
      _failure = std::current_exception();
      // Emptying the queue and the set makes _next() return none, so the other measurers stop
      // after their current file.
      _waiting.clear();
      _waitingSet.clear();
    }
  }
}

std::optional<QString> RecordingLengths::_next() {
  // Taking a path removes it from _waitingSet, and deque entries whose set entry is already gone
  // are skipped. With waiting [a, b, c] and preferred [c], the order is c, a, b.
  for (const QString& path : std::as_const(_preferred)) {
    if (_waitingSet.remove(path)) return path;
  }
  while (!_waiting.empty()) {
    QString path = std::move(_waiting.front());
    _waiting.pop_front();
    if (_waitingSet.remove(path)) return path;
  }
  return std::nullopt;
}
