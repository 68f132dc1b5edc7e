// Measures the Whisper engine with the tiny generated model and prints, as its last line,
//   model_write_ms=<W> first_request_s=<F> x_realtime=<X> threads=<T>
// W: time to write the tiny model file.
// F: a whole request on a fresh engine (ffmpeg conversion, model load, recognition).
// X: seconds of recording recognised per second of wall time on a warm engine, conversion
//    included, with the temperature fallback off as the tests run it.
// Usage: whisper_engine_bench [seconds of recording, default 90] [threads, default the engine's]

#include "platform/whisper/whisper_engine.h"
#include "support/await_task.h"
#include "support/whisper_fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {
double secondsOf(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const double length = argc > 1 ? std::atof(argv[1]) : 90.0;
  WhisperDecoding decoding{0.0f};
  if (argc > 2) decoding.threads = std::atoi(argv[2]);

  QTemporaryDir folder;
  const QString model = folder.filePath("ggml-tiny.bin");
  const QString recording = folder.filePath("talk.m4a");
  QElapsedTimer timer;
  timer.start();
  if (!WhisperFixtures::tinyModel(model)) return 1;
  const double writeMs = secondsOf(timer) * 1000;
  if (!WhisperFixtures::speech(recording, length)) return 1;

  WhisperEngine engine(decoding);
  const WhisperRequest request{recording, "auto", model, {}, true};
  timer.restart();
  if (!awaitTask(engine.recognise(request))) return 1;
  const double first = secondsOf(timer);

  constexpr int kRounds = 3;
  timer.restart();
  int segments = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::optional<WhisperAnswer> answer = awaitTask(engine.recognise(request));
    if (!answer) return 1;
    segments = int(answer->segments.size());
  }
  const double warm = secondsOf(timer) / kRounds;
  std::printf("recording %.0f s, %d segments, warm request %.3f s (%.3f s per 30 s window)\n", length, segments, warm,
              warm * 30 / length);
  std::printf("model_write_ms=%.0f first_request_s=%.3f x_realtime=%.1f threads=%d\n", writeMs, first, length / warm,
              decoding.threads);
  return 0;
}
