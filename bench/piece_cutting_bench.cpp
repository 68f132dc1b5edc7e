// What cutting a long recording into pieces costs, and how fast the model is installed.
//
//   piece_cutting_bench [minutes]   (default 60) prints, for a recording of that length:
//     cut_first_ms / cut_last_ms     one 30 s piece cut at the start and at the end (median of 5)
//     first_progress_ms / range_ms   a whole chunked run: until the first percent, and in all
//     peak_rss_mb                    the program's peak memory after the run
//     install_60mb_ms                copying a 60 MB model out of the assets
// The recogniser is left out (the first transcriber answers "nothing heard" at once), so the
// figures are FFmpeg's and the program's own.

#include "chunked_transcriber/chunked_transcriber.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/whisper_doubles.h"
#include "transcriber/minute_transcriber.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace std::chrono;

namespace {
double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double cutMilliseconds(const QString& recording, milliseconds start, WhisperTranscriber& whisper) {
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer clock;
    clock.start();
    awaitTask(MinuteTranscriber::transcribePiece(recording, start, seconds(30), whisper));
    runs.push_back(clock.nsecsElapsed() / 1e6);
  }
  return medianOf(runs);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
  WhisperFixture fixture;
  const QString recording = fixture.dir.path() + "/long.m4a";
  std::fprintf(stderr, "making %d minutes of AAC...\n", minutes);
  if (!MediaFixtures::ffmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(minutes * 60),
                              "-ar", "44100", "-ac", "1", "-c:a", "aac", "-b:a", "128k"},
                             recording)) {
    std::fprintf(stderr, "could not make the recording\n");
    return 1;
  }
  // Stands for the device's recogniser: hears nothing, at once.
  MinuteTranscriber::setFirstTranscriber([](QString, milliseconds) -> QCoro::Task<std::optional<QList<TimedWords>>> {
    co_return QList<TimedWords>();
  });

  const double cutFirst = cutMilliseconds(recording, milliseconds(0), fixture.whisper);
  const double cutLast = cutMilliseconds(recording, milliseconds(minutes * 60'000 - 30'000), fixture.whisper);

  ChunkedTranscriber chunked(seconds(30), &fixture.whisper, fixture.dir.path() + "/support");
  QElapsedTimer clock;
  clock.start();
  double firstProgress = -1;
  awaitTask(chunked.transcribeRange(recording, milliseconds(minutes * 60'000), true, [&](int) {
    if (firstProgress < 0) firstProgress = clock.nsecsElapsed() / 1e6;
  }));
  const double range = clock.nsecsElapsed() / 1e6;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);

  QByteArray model(60'000'000, 'm');
  MediaFixtures::bytes(fixture.assets.pathOf(*modelAssetKey("base")), model);
  model.clear();
  clock.restart();
  awaitTask(fixture.whisper.installModel("base"));
  const double install = clock.nsecsElapsed() / 1e6;

  std::printf("cut_first_ms=%.1f cut_last_ms=%.1f first_progress_ms=%.1f range_ms=%.0f peak_rss_mb=%.1f "
              "install_60mb_ms=%.0f\n",
              cutFirst, cutLast, firstProgress, range, usage.ru_maxrss / 1024.0, install);
  return 0;
}
