// What the editor's waveform costs as sounds grow long:
//   paint_10h_vs_1min: painting a 1,920-pixel-wide waveform of a ten-hour envelope seen whole,
//                      over that of a one-minute envelope (goal <= 1.5);
//   show_vs_read:      the editor's show of a one-hour working file (envelope read and preview
//                      source loaded), over SoundWav::read of it alone (goal <= 1.3).
// The hour's WAV is written into a temporary folder and removed at the end.

#include "bench_timing.h"
#include "hour_wav.h"

#include "audio_editor/audio_edit_model.h"
#include "audio_editor/peak_pyramid.h"
#include "audio_editor/sound_wav.h"
#include "audio_editor/sound_wave_painter.h"
#include "ffmpeg/media_conversion.h"
#include "media/editor_files.h"
#include "media/media_drafts.h"
#include "platform/audio/audio_engine.h"
#include "platform/ffmpeg_runner.h"
#include "support/await_task.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 160;

// A speech-like envelope: loudness that swells and fades, with a little jitter.
QList<float> envelope(qint64 seconds) {
  QList<float> peaks(seconds * SoundWav::kPeaksPerSecond);
  quint32 noise = 1;
  for (qsizetype i = 0; i < peaks.size(); ++i) {
    noise = noise * 1664525u + 1013904223u;
    peaks[i] = float(0.5 + 0.4 * std::sin(double(i) * 0.007) + double(noise >> 24) / 2560.0);
  }
  return peaks;
}

double paintTime(const QList<float>& peaks, qint64 lengthMs) {
  SoundWavePainter painter;
  painter.peaks = std::make_shared<const PeakPyramid>(peaks);
  painter.range = {0, lengthMs};
  painter.playMs = lengthMs / 3;
  painter.selection = SoundRange{lengthMs / 5, lengthMs / 4};
  painter.colors = {Qt::blue, QColor(0, 0, 255, 56), Qt::red, Qt::white};
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> times;
  for (int round = 0; round < 1000; ++round) {
    times.push_back(secondsOf([&] {
      QPainter canvas(&image);
      painter.paint(canvas, QSizeF(kWidth, kHeight));
    }));
  }
  return best(times);
}

}  // namespace

int measure() {
  const double minute = paintTime(envelope(60), 60000);
  const double tenHours = paintTime(envelope(36000), 36000000);
  std::printf("painting %d px: one minute %.3f ms, ten hours %.3f ms (best of 1000)\n", kWidth, minute * 1e3,
              tenHours * 1e3);

  QTemporaryDir folder;
  const QString wav = hourWavIn(folder);
  if (wav.isEmpty()) return 1;

  AudioEngine engine(AudioEngine::Output::clockOnly);
  FfmpegRunner runner;
  MediaConversion conversion(runner, folder.filePath(QStringLiteral("scratch")));
  MediaDrafts drafts(folder.filePath(QStringLiteral("drafts")));
  EditorFiles files(drafts, folder.filePath(QStringLiteral("support")));
  AudioEditModel model(wav, QStringLiteral("hour"), {&engine, &conversion, &runner, &drafts, &files});
  awaitTask(model.open());
  if (!model.sound()) {
    std::fprintf(stderr, "the editor could not open the hour: %s\n", qPrintable(model.message().value_or("")));
    return 1;
  }
  const QString working = model.history().files().first();
  ::sync();
  std::vector<double> reads, shows;
  for (int round = 0; round < 11; ++round) {
    reads.push_back(secondsOf([&] { awaitTask(SoundWav::read(working)); }));
    shows.push_back(secondsOf([&] { awaitTask(model.show(working)); }));
  }
  std::printf("SoundWav::read %.1f ms, _show %.1f ms (best of %zu), %lld ms of sound\n", best(reads) * 1e3,
              best(shows) * 1e3, reads.size(), static_cast<long long>(model.lengthMs()));
  model.close();
  std::printf("paint_10h_vs_1min=%.3f show_vs_read=%.3f\n", tenHours / minute, best(shows) / best(reads));
  return 0;
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  return runBenchmark(measure);
}
