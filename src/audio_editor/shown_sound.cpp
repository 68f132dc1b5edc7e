/*
 * Builds the sound the editor shows, a SoundWav with a shared peak pyramid, either by reading a
 * WAV file on a worker or beside an FFmpeg step run. runWithEnvelope starts envelopeBeside before
 * awaiting the run, so the envelope is derived from the current sound or followed from the output
 * as it is written, on a pool of its own. A shared atomic flag tells the follower when the run is
 * over. read gives back a known sound when the file's header matches it.
 */
#include "audio_editor/shown_sound.h"

#include "audio_editor/step_envelope.h"
#include "audio_editor/wav_envelope.h"
#include "audio_editor/wav_follower.h"
#include "base/debug_log.h"
#include "base/on_worker.h"

#include <QFile>
#include <QScopeGuard>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <exception>

namespace {

QCoro::Task<std::optional<ShownSound>> envelopeBeside(StepSound step, std::shared_ptr<const std::atomic_bool> written) {
  // Never freed: a pool waits for its threads when it goes, and a follower whose run never
  // ended (the program quit during a step) would hold up the program's end.
  static QThreadPool* const makers = new QThreadPool;
  // Any exception becomes nullopt and is logged, so only the run's own failure reaches the caller.
  const auto make = [step = std::move(step), written]() -> std::optional<ShownSound> {
    try {
      std::optional<SoundWav> wav =
          StepEnvelope::derive(*step.current, step.currentFile, step.pieces, step.layout, step.other);
      // Derivation comes first; only when it gives nothing is the output file followed, with the
      // flag telling it that writing has stopped.
      return ShownSound::of(wav ? std::move(*wav) : WavFollower::follow(step.out, *written));
    } catch (const std::exception& error) {
      debugLog(QStringLiteral("sound edit"), error);
      return std::nullopt;
    }
  };
  co_return co_await QtConcurrent::run(makers, make);
}

}  // namespace

ShownSound ShownSound::of(SoundWav wav) {
  auto peaks = std::make_shared<const PeakPyramid>(wav.peaks());
  return ShownSound{std::move(wav), std::move(peaks)};
}

QCoro::Task<ShownSound> ShownSound::read(QString file, std::optional<ShownSound> known) {
  const auto read = [file, known] {
    QFile wav(file);
    // With no known sound, or a file that does not open, this falls through to a full read. When
    // channels, rate and frame count all match, the known sound is returned without reading
    // samples.
    if (known && wav.open(QIODevice::ReadOnly)) {
      const WavLayout layout = WavEnvelope::layout(wav);
      if (layout.channels == known->wav.channels() && layout.sampleRate == known->wav.sampleRate() &&
          layout.frames() == known->wav.frames())
        return *known;
      debugLog(QStringLiteral("sound edit"), QStringLiteral("%1 is not the sound its step foresaw").arg(file));
    }
    return of(SoundWav::readNow(file));
  };
  co_return co_await onWorker(read);
}

QCoro::Task<std::optional<ShownSound>> runWithEnvelope(QCoro::Task<> run, StepSound step) {
  const auto written = std::make_shared<std::atomic_bool>(false);
  // Set however this ends, so that a follower never waits on for a run that is over.
  const auto tell = qScopeGuard([written] { written->store(true); });
  // Created before the run is awaited, so the envelope is worked on while FFmpeg runs.
  QCoro::Task<std::optional<ShownSound>> making = envelopeBeside(std::move(step), written);
  std::exception_ptr failure;
  try {
    co_await std::move(run);
  } catch (...) {
    // Keeping the failure, rather than leaving at once, lets the envelope's task be awaited before
    // the error goes on.
    failure = std::current_exception();
  }
  // Set before awaiting the envelope; a follower still waiting for more output would otherwise
  // never finish.
  written->store(true);
  std::optional<ShownSound> envelope = co_await std::move(making);
  // The run's failure wins over any envelope.
  if (failure) std::rethrow_exception(failure);
  co_return envelope;
}
