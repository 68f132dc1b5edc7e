// How close the editor's engine comes to the cost of the work itself:
//   envelope_vs_read: SoundWav::read of a one-hour 44,100 Hz mono WAV in the page cache,
//                     over a plain read loop of the same file (goal <= 1.25);
//   graph_vs_cli:     runAudioGraph of a delete step on that file, over the same ffmpeg
//                     command run directly (goal <= 1.05).
// The WAV is written into a temporary folder and removed at the end.

#include "bench_timing.h"
#include "hour_wav.h"

#include "audio_editor/sound_graph.h"
#include "audio_editor/sound_steps.h"
#include "audio_editor/sound_wav.h"
#include "ffmpeg/ffmpeg_arguments.h"
#include "ffmpeg/media_conversion.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The reader's slice for a mono file: 65,536 frames of 2 bytes.
constexpr std::size_t kReadBlock = 65536 * 2;

qint64 plainRead(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  if (fd < 0) return -1;
  std::vector<char> buffer(kReadBlock);
  qint64 total = 0;
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) total += got;
  ::close(fd);
  return total;
}

bool runDirectly(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("ffmpeg"), arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

int measure() {
  QTemporaryDir folder;
  const QString wav = hourWavIn(folder);
  if (wav.isEmpty()) return 1;
  plainRead(wav);  // into the page cache

  std::vector<double> reads, envelopes;
  qint64 lengthMs = 0;
  for (int round = 0; round < 21; ++round) {
    reads.push_back(secondsOf([&] { plainRead(wav); }));
    envelopes.push_back(secondsOf([&] { lengthMs = awaitTask(SoundWav::read(wav)).durationMs(); }));
  }
  const double envelopeVsRead = best(envelopes) / best(reads);
  std::printf("plain read %.1f ms, SoundWav::read %.1f ms (best of %zu), %lld ms of sound\n", best(reads) * 1e3,
              best(envelopes) * 1e3, reads.size(), static_cast<long long>(lengthMs));

  FfmpegRunner runner;
  MediaConversion conversion(runner, folder.path());
  const QString graph = soundGraph(SoundSteps::remove(1000000, 2000000), QStringLiteral("mono"), lengthMs);
  const QString out = folder.filePath(QStringLiteral("out.wav"));
  const QStringList direct = FfmpegArguments::runAudioGraph({wav}, graph, out);
  std::vector<double> graphs, clis;
  for (int round = 0; round < 5; ++round) {
    // Each run writes 300 MB; flushing them first starts every run from the same state.
    ::sync();
    graphs.push_back(secondsOf([&] { awaitTask(conversion.runAudioGraph({wav}, graph, out)); }));
    QFile::remove(out);
    ::sync();
    bool ok = true;
    clis.push_back(secondsOf([&] { ok = runDirectly(direct); }));
    QFile::remove(out);
    if (!ok) {
      std::fprintf(stderr, "ffmpeg failed when run directly\n");
      return 1;
    }
  }
  const double graphVsCli = best(graphs) / best(clis);
  std::printf("runAudioGraph %.0f ms, ffmpeg directly %.0f ms (best of %zu)\n", best(graphs) * 1e3, best(clis) * 1e3,
              graphs.size());
  std::printf("envelope_vs_read=%.3f graph_vs_cli=%.3f\n", envelopeVsRead, graphVsCli);
  return 0;
}

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  return runBenchmark(measure);
}
