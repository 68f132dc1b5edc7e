// How close the editor's tools come to the ffmpeg work they ask for, on a one-hour working
// file (44,100 Hz mono), each through the model's step with its history, its showing of the
// new file (envelope and preview source) and its draft:
//   cut_vs_cli:    "Cut" of 1,000 … 2,000 s (the clip, then the delete step) over the same two
//                  ffmpeg commands run directly (goal <= 1.05);
//   effect_vs_cli: "Reduce noise" over the whole sound, over the same ffmpeg command run
//                  directly (goal <= 1.05).
// Each tool is undone between rounds, so every round starts from the same file. Everything is
// written into a temporary folder and removed at the end.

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

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kCutFromMs = 1000000, kCutToMs = 2000000;
constexpr int kRounds = 3;

bool runDirectly(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("ffmpeg"), arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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
  const QStringList clipCommand = FfmpegArguments::runAudioGraph(
      {working}, soundGraph(SoundSteps::keep(kCutFromMs, kCutToMs), mono, lengthMs), out);
  const QStringList deleteCommand = FfmpegArguments::runAudioGraph(
      {working}, soundGraph(SoundSteps::remove(kCutFromMs, kCutToMs), mono, lengthMs), out);
  const QString noise = SoundEffects::fixedFilter(QStringLiteral("Reduce noise"));
  const QStringList noiseCommand = FfmpegArguments::runAudioGraph(
      {working}, soundGraph(SoundSteps::effect(0, lengthMs, noise), mono, lengthMs), out);

  std::vector<double> cuts, cutClis, effects, effectClis;
  for (int round = 0; round < kRounds; ++round) {
    settle();
    model.setSelection(SoundRange{kCutFromMs, kCutToMs});
    cuts.push_back(secondsOf([&] { awaitTask(tools.cut()); }));
    if (!check("cut")) return 1;
    awaitTask(model.undo());
    settle();
    bool ok = true;
    cutClis.push_back(secondsOf([&] { ok = runDirectly(clipCommand) && runDirectly(deleteCommand); }));
    QFile::remove(out);
    if (!ok) {
      std::fprintf(stderr, "ffmpeg failed when run directly\n");
      return 1;
    }

    settle();
    model.setSelection(std::nullopt);
    effects.push_back(secondsOf([&] { awaitTask(tools.fixedEffect(QStringLiteral("Reduce noise"))); }));
    if (!check("reduce noise")) return 1;
    awaitTask(model.undo());
    settle();
    effectClis.push_back(secondsOf([&] { ok = runDirectly(noiseCommand); }));
    QFile::remove(out);
    if (!ok) {
      std::fprintf(stderr, "ffmpeg failed when run directly\n");
      return 1;
    }
    std::printf("round %d: cut %.0f ms (directly %.0f ms), reduce noise %.0f ms (directly %.0f ms)\n", round + 1,
                cuts.back() * 1e3, cutClis.back() * 1e3, effects.back() * 1e3, effectClis.back() * 1e3);
    std::fflush(stdout);
  }
  model.close();
  std::printf("cut %.0f ms over %.0f ms, reduce noise %.0f ms over %.0f ms (best of %d)\n", best(cuts) * 1e3,
              best(cutClis) * 1e3, best(effects) * 1e3, best(effectClis) * 1e3, kRounds);
  std::printf("cut_vs_cli=%.3f effect_vs_cli=%.3f\n", best(cuts) / best(cutClis), best(effects) / best(effectClis));
  return 0;
}

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  return runBenchmark(measure);
}
