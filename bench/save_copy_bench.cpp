// What saving to the device costs over doing the same by hand.
//
//   save_copy_bench [minutes] [megabytes]   (defaults 60 and 1024) prints:
//     shrink_s / cli_shrink_s   AudioShrink::atQuality making a 32 kbit/s copy of an AAC
//                               recording of that length, and the same ffmpeg command run directly
//     copy_s / cp_s             saveFileToDevice's copy of a file of that size to a new name, and
//                               cp of the same file
//     replace_s                 the copy over an existing file (it then reaches the disk first)
//   and as its last line: shrink_vs_cli=<R> copy_vs_cp=<C>
// Each figure is the median of three runs; the files are in the page cache for both sides.

#include "audio_editor/audio_shrink.h"
#include "ffmpeg/ffmpeg_arguments.h"
#include "ffmpeg/media_conversion.h"
#include "media/save_to_device.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
double medianSeconds(const std::function<void()>& run, const std::function<void()>& before = {}) {
  std::vector<double> runs;
  for (int i = 0; i < 3; ++i) {
    if (before) before();
    QElapsedTimer clock;
    clock.start();
    run();
    runs.push_back(clock.nsecsElapsed() / 1e9);
  }
  std::sort(runs.begin(), runs.end());
  return runs[1];
}

bool runProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
  const qint64 megabytes = argc > 2 ? std::max(1, atoi(argv[2])) : 1024;
  QTemporaryDir dir;
  const QString recording = dir.filePath("long.m4a");
  std::fprintf(stderr, "making %d minutes of AAC...\n", minutes);
  // As the recorder writes them: AAC-LC 128 kbit/s, 44.1 kHz mono. (Without the fixtures' time
  // limit: an hour takes longer to make than a test's sound.)
  if (!runProgram("ffmpeg", {"-y", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                             QStringLiteral("anoisesrc=color=pink:duration=%1").arg(minutes * 60), "-ar", "44100",
                             "-ac", "1", "-c:a", "aac", "-b:a", "128k", recording})) {
    fail("could not make the recording");
  }

  FfmpegRunner runner;
  MediaConversion conversion(runner, dir.filePath("scratch"));
  AudioShrink shrink(conversion);
  std::fprintf(stderr, "shrinking...\n");
  const double shrinkSeconds = medianSeconds([&] {
    const QString copy = awaitTask(shrink.atQuality(recording, 32000));
    if (copy == recording) fail("no copy was made");
    QFile::remove(copy);
  });
  const QString direct = dir.filePath("direct.m4a");
  const double cliSeconds = medianSeconds([&] {
    if (!runProgram("ffmpeg", FfmpegArguments::shrinkAudio(recording, 32000, direct))) fail("ffmpeg failed");
  });

  std::fprintf(stderr, "copying %lld MB...\n", megabytes);
  const QString big = dir.filePath("big.m4a");
  {
    QFile file(big);
    if (!file.open(QIODevice::WriteOnly)) fail("could not write the big file");
    QByteArray block(1 << 20, '\0');
    for (qint64 i = 0; i < megabytes; ++i) {
      for (int j = 0; j < block.size(); j += 4096) block[j] = char(i + j);
      file.write(block);
    }
  }
  const QString saved = dir.filePath("phone/saved.m4a");
  const QString copied = dir.filePath("phone/cp.m4a");
  QDir().mkpath(dir.filePath("phone"));
  const auto sync = [] { runProgram("sync", {}); };
  const auto removeSaved = [&] {
    QFile::remove(saved);
    sync();
  };
  const auto ask = [&saved](QString) -> QCoro::Task<std::optional<QString>> { co_return saved; };
  const double copySeconds = medianSeconds([&] { awaitTask(saveFileToDevice(big, "big.m4a", ask)); }, removeSaved);
  const double replaceSeconds = medianSeconds([&] { awaitTask(saveFileToDevice(big, "big.m4a", ask)); }, sync);
  const double cpSeconds = medianSeconds(
      [&] {
        if (!runProgram("cp", {big, copied})) fail("cp failed");
      },
      [&] {
        QFile::remove(copied);
        sync();
      });

  std::printf("shrink_s=%.2f cli_shrink_s=%.2f copy_s=%.3f cp_s=%.3f replace_s=%.3f\n", shrinkSeconds, cliSeconds,
              copySeconds, cpSeconds, replaceSeconds);
  std::printf("shrink_vs_cli=%.3f copy_vs_cp=%.3f\n", shrinkSeconds / cliSeconds, copySeconds / cpSeconds);
  return 0;
}
