/*
 * Runs the microphone-to-transcript test as detached coroutines driven by a one-second timer.
 * start() launches _begin, which names the scratch WAV file, makes the recorder, checks
 * permission, starts recording and then starts the ticker. Each tick counts secondsLeft down, and
 * at zero it launches _finish. _finish stops the recorder, moves to transcribing, awaits the
 * transcriber and stores the text heard and the time taken. Every change emits changed(), and any
 * exception ends in _fail. Each coroutine holds a QPointer to this object and returns after every
 * await if the object has gone.
 */
#include "transcriber/whisper_test_run.h"

#include "base/detached.h"
#include "base/scratch_folder.h"
#include "base/state_error.h"
#include "transcriber/whisper_transcriber.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include <exception>

namespace {
QString textOf(const std::exception& error) { return QString::fromUtf8(error.what()); }
}  // namespace

WhisperTestRun::WhisperTestRun(WhisperTranscriber& whisper, MicFactory makeMic, QObject* parent)
    : QObject(parent), _whisper(whisper), _makeMic(std::move(makeMic)) {
  // One tick per second matches the one-second decrement of secondsLeft in _tick.
  _ticker.setInterval(1000);
  connect(&_ticker, &QTimer::timeout, this, &WhisperTestRun::_tick);
}

// Cleanup runs in any step, including mid-recording or mid-transcription.
WhisperTestRun::~WhisperTestRun() {
  _ticker.stop();
  if (_mic) _mic->release();
  if (!_file.isEmpty()) QFile::remove(_file);
}

void WhisperTestRun::start() { startDetached(_begin(), QStringLiteral("whisper test")); }

QCoro::Task<> WhisperTestRun::_begin() {
  // The owning view may destroy this run while a call is awaited, so self is checked after each
  // co_await before members are touched.
  QPointer<WhisperTestRun> self(this);
  try {
    // The program's own scratch folder: the shared temporary folder could hold a planted link
    // under a name someone guessed.
    _file = QDir(ScratchFolder::path())
                .filePath(QStringLiteral("whisper_test_%1.wav").arg(QDateTime::currentMSecsSinceEpoch()));
    _mic = _makeMic();
    // The local copy keeps the recorder alive through the await even if the destructor releases
    // _mic meanwhile.
    const std::shared_ptr<MicRecorder> mic = _mic;
    const bool allowed = co_await mic->hasPermission();
    if (!self) co_return;
    if (!allowed) throw StateError(kNoMicrophone);
    RecordConfig config = RecordConfig::wav16k();
    config.bitRate = 128000;
    co_await mic->start(_file, config);
    if (!self) co_return;
    _ticker.start();
  } catch (const std::exception& error) {
    if (self) _fail(textOf(error));
  }
}

void WhisperTestRun::_tick() {
  // Clamped at zero, so a late tick never shows a negative count.
  _secondsLeft = std::max(0, _secondsLeft - 1);
  emit changed();
  if (_secondsLeft > 0) return;
  // Stopping first ensures that _finish is launched only once.
  _ticker.stop();
  startDetached(_finish(), QStringLiteral("whisper test"));
}

QCoro::Task<> WhisperTestRun::_finish() {
  QPointer<WhisperTestRun> self(this);
  try {
    const std::shared_ptr<MicRecorder> mic = _mic;
    const std::optional<QString> answer = co_await mic->stop();
    if (!self) co_return;
    QString path = answer.value_or(_file);
    if (path.startsWith(QStringLiteral("file://"))) path = QUrl(path).toLocalFile();
    _step = Step::transcribing;
    emit changed();
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Named here: g++ 12 destroys a temporary built inside co_await twice.
    const PercentCallback onProgress = [self](int percent) {
      // Progress may arrive after the run is gone, so the callback checks its own QPointer.
      if (!self) return;
      self->_percent = percent;
      emit self->changed();
    };
    const QString heard = co_await _whisper.transcribe(path, onProgress);
    if (!self) co_return;
    // Measures only the transcription, not the five seconds of recording.
    _took = std::chrono::milliseconds(stopwatch.elapsed());
    _heard = heard.trimmed();
    _step = Step::done;
    emit changed();
  } catch (const std::exception& error) {
    if (self) _fail(textOf(error));
  }
}

void WhisperTestRun::_fail(const QString& reason) {
  // Stopping the ticker means a failure during recording also ends the countdown.
  _ticker.stop();
  _step = Step::failed;
  _failure = kFailurePrefix + reason;
  emit changed();
}
