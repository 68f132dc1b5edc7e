#include "platform/whisper/whisper_engine.h"

#include "base/debug_log.h"
#include "base/one_shot.h"
#include "base/scratch_file.h"
#include "base/scratch_folder.h"
#include "platform/ffmpeg_runner.h"
#include "platform/media_module.h"
#include "platform/whisper/speech_recogniser.h"
#include "platform/whisper/whisper_wav.h"

#include <QCoreApplication>
#include <QObject>
#include <QScopeGuard>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

const QString kLogContext = QStringLiteral("whisper");

// Percents reach the caller whole, within 0..100 and never falling; whisper's own can pass
// 100 or jump back to 0 when a run starts.
class ProgressRelay {
public:
  explicit ProgressRelay(std::function<void(int)> listener) : _listener(std::move(listener)) {}

  void report(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (!_listener || percent <= _last) return;
    _last = percent;
    _listener(percent);
  }

private:
  std::function<void(int)> _listener;
  int _last = -1;
};

// What the worker thread hands back: exceptions do not cross QtConcurrent as themselves.
struct Outcome {
  std::optional<WhisperAnswer> answer;
  QString failure;
};

// The file whisper reads: the input itself when it is in that form already (every piece of a
// chunked transcription is) or when ffmpeg cannot be started; else ffmpeg's 16 kHz mono copy,
// `copy`, made in the program's scratch folder: beside the recording it would list as a
// recording of its own, and a file of the user's may already bear its name. Throws when ffmpeg
// runs and fails.
QCoro::Task<QString> whisperInput(QString audioPath, std::optional<ScratchFile>& copy) {
  if (isWhisperWav(audioPath)) co_return audioPath;
  static std::atomic<int> counter = 0;
  copy.emplace(
      ScratchFolder::path() +
          QStringLiteral("/whisper_%1_%2.wav").arg(QCoreApplication::applicationPid()).arg(counter.fetch_add(1)),
      kLogContext);
  const QStringList arguments{QStringLiteral("-y"),
                              QStringLiteral("-i"),
                              audioPath,
                              QStringLiteral("-ar"),
                              QStringLiteral("16000"),
                              QStringLiteral("-ac"),
                              QStringLiteral("1"),
                              QStringLiteral("-c:a"),
                              QStringLiteral("pcm_s16le"),
                              copy->path()};
  const FfmpegRun run = co_await FfmpegRunner::background().run(arguments);
  if (!run.started) co_return audioPath;
  if (!run.succeeded()) {
    throw std::runtime_error(
        (QStringLiteral("ffmpeg could not convert ") + audioPath + QStringLiteral(": ") + run.failure()).toStdString());
  }
  co_return copy->path();
}

}  // namespace

int WhisperDecoding::defaultThreads() { return std::clamp(QThread::idealThreadCount() - 1, 1, 4); }

// Lives as long as the engine. The pool's single thread is the only one that runs the
// recogniser, which the media layer makes at the first request; progress crosses back to the
// engine's thread through `_home`.
class WhisperEngine::Worker {
public:
  explicit Worker(WhisperDecoding decoding) : _decoding(decoding) { _pool.setMaxThreadCount(1); }
  ~Worker() {
    if (_recogniser) _recogniser->stop();
    _pool.waitForDone();
  }

  QFuture<Outcome> start(MediaLayer& layer, QString input, const WhisperRequest& request,
                         std::shared_ptr<ProgressRelay> progress) {
    if (!_recogniser) _recogniser = layer.makeRecogniser(_decoding);
    return QtConcurrent::run(&_pool, [this, input = std::move(input), language = request.language,
                                      modelPath = request.modelPath, withSegments = request.withSegments,
                                      progress = std::move(progress)] {
      const std::function<void(int)> onProgress = [this, progress](int percent) {
        QMetaObject::invokeMethod(
            &_home, [progress, percent] { progress->report(percent); }, Qt::QueuedConnection);
      };
      Outcome outcome;
      try {
        outcome.answer = _recogniser->recognise(readWhisperWav(input), language, modelPath, withSegments, onProgress);
      } catch (const std::exception& error) {
        outcome.failure = QString::fromUtf8(error.what());
      }
      return outcome;
    });
  }

private:
  WhisperDecoding _decoding;
  std::unique_ptr<SpeechRecogniser> _recogniser;
  QObject _home;
  QThreadPool _pool;
};

WhisperEngine::WhisperEngine(WhisperDecoding decoding) : _worker(std::make_shared<Worker>(decoding)) {}

WhisperEngine::~WhisperEngine() = default;

QCoro::Task<std::optional<WhisperAnswer>> WhisperEngine::recognise(WhisperRequest request) {
  // The engine may be gone by the time ffmpeg is done; the worker is then reached no more.
  const std::weak_ptr<Worker> worker = _worker;
  const auto progress = std::make_shared<ProgressRelay>(std::move(request.onProgress));
  // Whole requests take turns, conversion included: a copy then exists only while it is
  // recognised, and two requests never compete for the cores.
  OneShot<void> finished;
  const QFuture<void> turn = std::exchange(_lastRequest, finished.future());
  const auto passTurn = qScopeGuard([finished]() mutable { finished.complete(); });
  co_await turn;
  QString failure;
  try {
    if (worker.expired()) throw std::runtime_error("the engine was closed");
    MediaLayer* layer = co_await MediaModule::instance().ready();
    std::optional<ScratchFile> copy;
    const QString input = co_await whisperInput(request.audioPath, copy);
    QFuture<Outcome> recognition;
    {
      // Not held while waiting: closing the engine must be able to stop the run.
      const std::shared_ptr<Worker> running = worker.lock();
      if (!running) throw std::runtime_error("the engine was closed");
      recognition = running->start(*layer, input, request, progress);
    }
    Outcome outcome = co_await recognition;
    if (outcome.answer) {
      progress->report(100);
      co_return std::move(outcome.answer);
    }
    failure = outcome.failure;
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  debugLog(kLogContext, failure);
  co_return std::nullopt;
}
