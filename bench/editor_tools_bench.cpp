// How close the editor's tools come to the ffmpeg work they ask for, on a one-hour working
// file (44,100 Hz mono), each through the model's step with its history, its showing of the
// new file (envelope and preview source) and its draft:
//   cut_vs_cli:    "Cut" of 1,000 … 2,000 s (the clip, then the delete step) over the same two
//                  ffmpeg commands run directly (goal <= 1.05);
//   cut_inside_buckets_vs_cli: the same for 1,000.003 … 2,000.007 s, edges inside the
//                  envelope's 10 ms buckets as a hand-drawn selection has them, so that the
//                  envelope of what follows the cut is read beside the run, not taken over;
//   effect_vs_cli: "Reduce noise" over the whole sound, over the same ffmpeg command run
//                  directly (goal <= 1.05).
// Each tool is undone between rounds, so every round starts from the same file. Everything is
// written into a temporary folder and removed at the end. Beside the ratios, which a loaded
// machine blurs, it gives what each tool took after its last ffmpeg run ended (the redraw)
// and what a read of the new file takes (the redraw as it was before the envelope was made
// beside the run).

#include "bench_timing.h"
#include "hour_wav.h"

#include "audio_editor/audio_edit_model.h"
#include "audio_editor/editor_tools.h"
#include "audio_editor/sound_effects.h"
#include "audio_editor/sound_graph.h"
#include "audio_editor/sound_steps.h"
#include "ffmpeg/ffmpeg_arguments.h"
#include "ffmpeg/media_conversion.h"
#include "media/editor_files.h"
#include "media/media_drafts.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

const SoundRange kCut{1000000, 2000000}, kCutInsideBuckets{1000003, 2000007};
constexpr int kRounds = 3;

bool runDirectly(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("ffmpeg"), arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A tool's time and the part of it after its last ffmpeg run ended, seen by looking at the
// runner every millisecond (so up to about a millisecond less than it was).
struct ToolTime {
  double total = 0;
  double afterRuns = 0;
};
ToolTime timeTool(const FfmpegRunner& runner, const std::function<void()>& work) {
  QElapsedTimer clock;
  clock.start();
  qint64 runsEnded = 0;
  bool running = false;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const bool now = runner.runningCount() > 0;
    if (running && !now) runsEnded = clock.nsecsElapsed();
    running = now;
  });
  watch.start();
  work();
  const qint64 total = clock.nsecsElapsed();
  return {double(total) / 1e9, double(total - runsEnded) / 1e9};
}

// Lets the removal of the files a step left behind end before the next timed run, and
// writes what is still in the page cache, so every run starts from the same state.
void settle() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  ::sync();
}

}  // namespace

int measure() {
  QTemporaryDir folder;
  const QString recording = hourWavIn(folder);
  if (recording.isEmpty()) return 1;

  AudioEngine engine(AudioEngine::Output::clockOnly);
  FfmpegRunner runner;
  MediaConversion conversion(runner, folder.filePath(QStringLiteral("scratch")));
  MediaDrafts drafts(folder.filePath(QStringLiteral("support/drafts")));
  EditorFiles files(drafts, folder.filePath(QStringLiteral("support")));
  AudioEditModel model(recording, QStringLiteral("Hour"), {&engine, &conversion, &runner, &drafts, &files});
  EditorTools tools(model, [](const QString& text) { std::printf("said: %s\n", qPrintable(text)); }, {});
  awaitTask(model.open());
  if (!model.sound()) {
    std::fprintf(stderr, "could not open the hour: %s\n", qPrintable(model.message().value_or(QString())));
    return 1;
  }
  const QString working = model.history().files().first();
  const qint64 lengthMs = model.lengthMs();
  const auto check = [&model](const char* what) {
    if (!model.message()) return true;
    std::fprintf(stderr, "%s failed: %s\n", what, qPrintable(*model.message()));
    return false;
  };

  // The commands the tools run, as they run them.
  const QString out = folder.filePath(QStringLiteral("out.wav"));
  const QString mono = QStringLiteral("mono");
  const auto cutCommands = [&](SoundRange stretch) {
    return std::pair(
        FfmpegArguments::runAudioGraph({working}, soundGraph(SoundSteps::keep(stretch.start, stretch.end), mono, lengthMs),
                                       out),
        FfmpegArguments::runAudioGraph(
            {working}, soundGraph(SoundSteps::remove(stretch.start, stretch.end), mono, lengthMs), out));
  };
  const QString noise = SoundEffects::fixedFilter(QStringLiteral("Reduce noise"));
  const QStringList noiseCommand = FfmpegArguments::runAudioGraph(
      {working}, soundGraph(SoundSteps::effect(0, lengthMs, noise), mono, lengthMs), out);

  // One cut through the tools and its two commands run directly; false when one failed.
  std::vector<double> redraws, reads;
  // What the tool took after its runs, and a read of the file it made, as the redraw was.
  const auto noteRedraw = [&](const ToolTime& time) {
    redraws.push_back(time.afterRuns);
    reads.push_back(secondsOf([&] { awaitTask(model.show(model.history().current())); }));
  };
  const auto timeCut = [&](SoundRange stretch, std::vector<double>& cuts, std::vector<double>& clis) {
    settle();
    model.setSelection(stretch);
    const ToolTime time = timeTool(runner, [&] { awaitTask(tools.cut()); });
    cuts.push_back(time.total);
    if (!check("cut")) return false;
    noteRedraw(time);
    awaitTask(model.undo());
    settle();
    const auto [clipCommand, deleteCommand] = cutCommands(stretch);
    bool ok = true;
    clis.push_back(secondsOf([&] { ok = runDirectly(clipCommand) && runDirectly(deleteCommand); }));
    QFile::remove(out);
    if (!ok) std::fprintf(stderr, "ffmpeg failed when run directly\n");
    return ok;
  };

  std::vector<double> cuts, cutClis, insideCuts, insideCutClis, effects, effectClis;
  for (int round = 0; round < kRounds; ++round) {
    if (!timeCut(kCut, cuts, cutClis) || !timeCut(kCutInsideBuckets, insideCuts, insideCutClis)) return 1;
    bool ok = true;
    settle();
    model.setSelection(std::nullopt);
    const ToolTime time = timeTool(runner, [&] { awaitTask(tools.fixedEffect(QStringLiteral("Reduce noise"))); });
    effects.push_back(time.total);
    if (!check("reduce noise")) return 1;
    noteRedraw(time);
    awaitTask(model.undo());
    settle();
    effectClis.push_back(secondsOf([&] { ok = runDirectly(noiseCommand); }));
    QFile::remove(out);
    if (!ok) {
      std::fprintf(stderr, "ffmpeg failed when run directly\n");
      return 1;
    }
    std::printf(
        "round %d: cut %.0f ms (directly %.0f ms), inside buckets %.0f ms (directly %.0f ms), reduce noise %.0f ms "
        "(directly %.0f ms); after the runs %.0f, %.0f, %.0f ms (a read of the new file %.0f, %.0f, %.0f ms)\n",
        round + 1, cuts.back() * 1e3, cutClis.back() * 1e3, insideCuts.back() * 1e3, insideCutClis.back() * 1e3,
        effects.back() * 1e3, effectClis.back() * 1e3, redraws.end()[-3] * 1e3, redraws.end()[-2] * 1e3,
        redraws.end()[-1] * 1e3, reads.end()[-3] * 1e3, reads.end()[-2] * 1e3, reads.end()[-1] * 1e3);
    std::fflush(stdout);
  }
  model.close();
  std::printf("cut %.0f ms over %.0f ms, reduce noise %.0f ms over %.0f ms (best of %d)\n", best(cuts) * 1e3,
              best(cutClis) * 1e3, best(effects) * 1e3, best(effectClis) * 1e3, kRounds);
  std::printf("after the runs: at most %.0f ms; a read of the new file: at least %.0f ms\n",
              *std::max_element(redraws.begin(), redraws.end()) * 1e3, best(reads) * 1e3);
  std::printf("cut_vs_cli=%.3f effect_vs_cli=%.3f cut_inside_buckets_vs_cli=%.3f\n", best(cuts) / best(cutClis),
              best(effects) / best(effectClis), best(insideCuts) / best(insideCutClis));
  return 0;
}

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  return runBenchmark(measure);
}
