/*
 * Runs the ffmpeg program as a child process and keeps one entry per run in flight, so cancelAll
 * can kill each run and mark it cancelled. A scope guard removes a run's entry when its coroutine
 * ends, whether it returns or throws. The two runners are separate heap objects that are never
 * deleted. probe first waits for the media layer, then runs that layer's probe on a worker thread.
 */
#include "platform/ffmpeg_runner.h"

#include "base/on_worker.h"
#include "platform/child_process.h"
#include "platform/media_module.h"

#include <QScopeGuard>

namespace {
const QString kProgram = QStringLiteral("ffmpeg");
}  // namespace

FfmpegRunner::~FfmpegRunner() { cancelAll(); }

QString FfmpegRun::failure() const {
  if (!started) return log;
  if (cancelled) return QStringLiteral("ffmpeg was cancelled");
  if (returnCode < 0) return QStringLiteral("ffmpeg was killed");
  if (returnCode == 0) return {};
  const QStringList lines = log.trimmed().split(QLatin1Char('\n'));
  // Gives the last line of the trimmed log. For example, exit code 1 with the log "a\nError
  // opening input\n" gives "ffmpeg ended with code 1: Error opening input".
  return QStringLiteral("ffmpeg ended with code %1: %2").arg(returnCode).arg(lines.last().trimmed());
}

FfmpegRunner& FfmpegRunner::instance() {
  static auto* runner = new FfmpegRunner();
  return *runner;
}

FfmpegRunner& FfmpegRunner::background() {
  static auto* runner = new FfmpegRunner();
  return *runner;
}

QCoro::Task<FfmpegRun> FfmpegRunner::run(QStringList arguments) {
  ChildProcess process(kProgram, std::move(arguments));
  // A std::list keeps this entry's iterator valid while other runs are added or removed.
  auto entry = _running.insert(_running.end(), Running{&process, false});
  auto forget = qScopeGuard([this, entry] { _running.erase(entry); });
  FfmpegRun run;
  try {
    const ChildResult result = co_await process.run();
    run.started = true;
    // A crash becomes -1, so endedByItself is false for it.
    run.returnCode = result.crashed ? -1 : result.exitCode;
    run.log = QString::fromUtf8(result.errors) + QString::fromUtf8(result.output);
  } catch (const ChildProcessError& error) {
    run.log = QString::fromUtf8(error.what());
  }
  // A run that was in flight when cancel was asked never counts as a success, even when
  // ffmpeg managed to finish just before the kill reached it.
  run.cancelled = entry->cancelled;
  co_return run;
}

void FfmpegRunner::cancelAll() {
  for (Running& running : _running) {
    running.cancelled = true;
    running.process->kill();
  }
}

QCoro::Task<MediaInfo> FfmpegRunner::probe(QString path) {
  MediaLayer* layer = co_await MediaModule::instance().ready();
  const auto probing = [layer, path] { return layer->probe(path); };
  co_return co_await onWorker(probing);
}
