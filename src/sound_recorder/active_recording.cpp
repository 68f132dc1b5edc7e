#include "sound_recorder/active_recording.h"

#include "base/debug_log.h"
#include "base/detached.h"
#include "base/file_error.h"
#include "base/state_error.h"
#include "base/time_limit.h"
#include "chunked_transcriber/live_recording_transcript.h"
#include "sound_recorder/mic_recording.h"
#include "sound_recorder/recording_place.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

using std::chrono::milliseconds;

namespace {
QString errorText(const std::exception& error) {
  if (const auto* state = dynamic_cast<const StateError*>(&error)) return state->message();
  if (const auto* file = dynamic_cast<const FileError*>(&error)) return file->message();
  return QString::fromUtf8(error.what());
}

// A microphone that no longer belongs to the recording is ended without anyone waiting; the
// task keeps it alive until it has.
void cancelUnwaited(std::shared_ptr<MicRecording> mic) {
  auto cancel = [](std::shared_ptr<MicRecording> mic) -> QCoro::Task<> { co_await mic->cancel(); };
  startDetached(cancel(std::move(mic)), QStringLiteral("recording cancel"));
}

QString sentenceFor(CaptureEnd cause) {
  switch (cause) {
    case CaptureEnd::microphoneLost:
      return ActiveRecording::kMicrophoneLost;
    case CaptureEnd::diskFull:
      return ActiveRecording::kDiskFull;
    case CaptureEnd::failed:
      break;
  }
  return ActiveRecording::kCaptureFailed;
}
}  // namespace

ActiveRecording::ActiveRecording(Parts parts, QObject* parent) : ChangeNotifier(parent), _parts(std::move(parts)) {
  _ticker.setInterval(kTick);
  connect(&_ticker, &QTimer::timeout, this, &ActiveRecording::_tick);
}

ActiveRecording::ActiveRecording() : ActiveRecording(Parts{}) {}

ActiveRecording::~ActiveRecording() = default;

ActiveRecording& ActiveRecording::instance() {
  static auto* recording = new ActiveRecording();
  return *recording;
}

ValueHolder<bool>& ActiveRecording::keepWhenAway() {
  static auto* keep = new ValueHolder<bool>(true);
  return *keep;
}

milliseconds ActiveRecording::_now() const {
  if (_parts.clock) return _parts.clock();
  return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

ValueHolder<double>& ActiveRecording::level() { return _mic ? _mic->level() : _level; }

bool ActiveRecording::heardSound() const { return _mic && _mic->heardSound(); }

MicrophoneSource ActiveRecording::source() const { return _mic ? _mic->source() : MicrophoneSource(); }

QFuture<ActiveRecording::Result> ActiveRecording::begin(std::shared_ptr<LiveRecordingTranscript> transcript) {
  if (_result) return _result->future();
  _result.emplace();
  ++_take;
  _transcript = std::move(transcript);
  _error.reset();
  _starting = true;
  _elapsed.set(milliseconds{0});
  notifyListeners();
  const QFuture<Result> result = _result->future();
  startDetached(_startMic(_take), QStringLiteral("recording start"));
  return result;
}

QCoro::Task<> ActiveRecording::_startMic(quint64 take) {
  std::shared_ptr<MicRecording> mic =
      _parts.makeMic ? _parts.makeMic(_transcript) : std::make_shared<MicRecording>(_transcript);
  _mic = mic;
  connect(mic.get(), &MicRecording::interrupted, this, [this, raw = mic.get()](CaptureEnd cause) {
    // The device went away or the disk filled: the take ends as if stopped, so what was
    // captured is kept. One that has not quite started ends as soon as it has.
    if (_mic.get() != raw) return;
    _endCause = cause;
    if (started()) startDetached(stop(), QStringLiteral("recording stop"));
  });
  QPointer<ActiveRecording> self(this);
  const auto own = [this, take] { return _result.has_value() && _take == take; };
  try {
    const bool allowed = co_await withinTime(mic->hasPermission(), _parts.startLimit);
    if (!self) co_return;
    if (!allowed) {
      if (own()) _fail(kNoMicrophone);
      co_return;
    }
    // Named: g++ 12 mishandles a task made inside a conditional within co_await.
    QCoro::Task<QString> making =
        _parts.newPath ? _parts.newPath() : RecordingPlace::newRecordingPath(QStringLiteral("recording"));
    const QString path = co_await std::move(making);
    if (!self) co_return;
    if (!own()) {
      cancelUnwaited(mic);
      co_return;
    }
    co_await withinTime(mic->start(path), _parts.startLimit);
    if (!self) co_return;
    if (!own()) {
      // Cancelled or failed while the microphone started.
      cancelUnwaited(mic);
      co_return;
    }
    _startedAt = _now();
    _starting = false;
    _ticker.start();
    notifyListeners();
    if (self && _endCause && own()) startDetached(stop(), QStringLiteral("recording stop"));
  } catch (const TimedOut&) {
    if (!self) co_return;
    if (own()) {
      _fail(kDidNotStart);
    } else {
      cancelUnwaited(mic);
    }
  } catch (const std::exception& error) {
    if (self && own()) _fail(kCouldNotRecord + errorText(error));
  }
}

void ActiveRecording::_tick() {
  if (_startedAt && !_pausedAt) _elapsed.set(_now() - *_startedAt - _pausedTotal);
}

void ActiveRecording::_fail(const QString& message) {
  if (_mic) cancelUnwaited(_mic);
  std::optional<OneShot<Result>> result = _result;
  _clear();
  _error = message;
  notifyListeners();
  if (result) result->complete(std::nullopt);
}

void ActiveRecording::_clear() {
  _ticker.stop();
  _mic.reset();
  _transcript.reset();
  _result.reset();
  _startedAt.reset();
  _pausedAt.reset();
  _error.reset();
  _pausedTotal = milliseconds{0};
  _endCause.reset();
  _starting = false;
  _elapsed.set(milliseconds{0});
}

QCoro::Task<> ActiveRecording::pause() {
  if (!_startedAt || _pausedAt || _stopping) co_return;
  std::shared_ptr<MicRecording> mic = _mic;
  co_await mic->pause();
  if (_mic != mic || _pausedAt || _stopping) co_return;
  _tick();  // the clock stands at the moment of the pause, not at the last tick
  _pausedAt = _now();
  notifyListeners();
}

QCoro::Task<> ActiveRecording::resume() {
  if (!_pausedAt || _stopping) co_return;
  std::shared_ptr<MicRecording> mic = _mic;
  co_await mic->resume();
  if (_mic != mic || !_pausedAt || _stopping) co_return;
  _pausedTotal += _now() - *_pausedAt;
  _pausedAt.reset();
  notifyListeners();
}

QCoro::Task<> ActiveRecording::stop() {
  if (!_result) co_return;
  if (_stopping) {
    // The take is already being finished: wait for it rather than end it a second time.
    co_await _stopping->future();
    co_return;
  }
  if (!_startedAt) {
    co_await cancel();
    co_return;
  }
  _ticker.stop();
  _hold();
  OneShot<bool> stopping;
  _stopping = stopping;
  OneShot<Result> result = *_result;
  std::shared_ptr<MicRecording> mic = _mic;
  QPointer<ActiveRecording> self(this);
  const std::optional<QString> path = co_await mic->stop();  // logs its own failures
  if (!self) co_return;
  if (path && _endCause) _endedByItself.insert(*path, sentenceFor(*_endCause));
  _stopping.reset();
  _clear();
  notifyListeners();
  result.complete(path);
  stopping.complete(true);
  // Whoever waited for the result takes its own saving hold first, so the saving notice
  // shows without a gap until the file is in the folder.
  co_await QCoro::sleepFor(milliseconds{0});
  if (self) _release();
}

QCoro::Task<> ActiveRecording::cancel() {
  if (_stopping) {
    // A cancel never throws away a take whose stop has begun.
    co_await _stopping->future();
    co_return;
  }
  _ticker.stop();
  const quint64 take = _take;
  if (std::shared_ptr<MicRecording> mic = _mic) {
    QPointer<ActiveRecording> self(this);
    co_await mic->cancel();
    if (!self || _take != take) co_return;  // a new recording began meanwhile
  }
  std::optional<OneShot<Result>> result = _result;
  _clear();
  notifyListeners();
  if (result) result->complete(std::nullopt);
}

QCoro::Task<> ActiveRecording::finishForClosing(milliseconds limit) {
  try {
    co_await withinTime(_settle(), limit);
  } catch (const TimedOut&) {
    debugLog(QStringLiteral("recording at the end"), QStringLiteral("the take was not kept in time"));
  }
}

QCoro::Task<> ActiveRecording::_settle() {
  QPointer<ActiveRecording> self(this);
  co_await stop();
  // The stop's own hold passes to whoever keeps the take; the last hold goes once it is kept.
  while (self && _saving.value()) co_await qCoro(&_saving, &ChangeNotifier::changed);
}

std::optional<QString> ActiveRecording::takeEndedByItself(const QString& path) {
  if (!_endedByItself.contains(path)) return std::nullopt;
  return _endedByItself.take(path);
}

void ActiveRecording::_hold() {
  ++_holds;
  _saving.set(true);
}

void ActiveRecording::_release() {
  if (_holds > 0) --_holds;
  _saving.set(_holds > 0);
}

void ActiveRecording::pageOpened() {
  ++_openPages;
  _pageOpen.set(true);
}

void ActiveRecording::pageClosed() {
  if (_openPages > 0) --_openPages;
  _pageOpen.set(_openPages > 0);
}
