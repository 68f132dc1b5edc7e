#include "audio_editor/audio_shrink.h"

#include "audio_editor/file_size.h"
#include "base/on_worker.h"
#include "ffmpeg/media_conversion.h"
#include "platform/ffmpeg_runner.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kSmallestRate = 12000;
constexpr int kLargestRate = 128000;
}  // namespace

AudioShrink::AudioShrink(MediaConversion& conversion) : _conversion(conversion) {}

AudioShrink& AudioShrink::instance() {
  static auto* runner = new FfmpegRunner();
  static auto* conversion = new MediaConversion(*runner);
  static auto* shrink = new AudioShrink(*conversion);
  return *shrink;
}

QCoro::Task<std::optional<ShrinkMeasure>> AudioShrink::_measure(QString path) {
  const auto sizeOf = [path] { return QFileInfo(path).size(); };
  const qint64 bytes = co_await onWorker(sizeOf);
  const std::optional<std::chrono::milliseconds> length = co_await _conversion.videoLength(path);
  const qint64 milliseconds = length ? length->count() : 0;
  if (bytes <= 0 || milliseconds <= 0) co_return std::nullopt;
  const double seconds = double(milliseconds) / 1000.0;
  co_return ShrinkMeasure{rateOf(double(bytes), seconds), bytes, seconds};
}

QCoro::Task<QString> AudioShrink::atQuality(QString path, int bitsPerSecond) {
  if (bitsPerSecond > 0) {
    const std::optional<ShrinkMeasure> measure = co_await _measure(path);
    if (measure && savesEnough(bitsPerSecond, measure->bitsPerSecond)) {
      co_return co_await _conversion.shrinkAudio(path, bitsPerSecond);
    }
  }
  co_return path;
}

QString AudioShrink::copyName(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  return stem + QStringLiteral(".m4a");
}

int AudioShrink::rateOf(double bytes, double seconds) { return int(std::llround(bytes * 8.0 / seconds)); }

bool AudioShrink::savesEnough(int bitsPerSecond, int fileRate) {
  // In whole numbers, so a step at exactly 0.9 × the rate is never let through by rounding.
  return qint64(bitsPerSecond) * 10 < qint64(fileRate) * 9;
}

QList<AudioSaveStep> AudioShrink::offeredSteps(int fileRate) {
  QList<AudioSaveStep> offered;
  for (const AudioSaveStep& step : AudioSaveStep::all()) {
    if (savesEnough(step.bitsPerSecond, fileRate)) offered.append(step);
  }
  return offered;
}

QString AudioShrink::stepSubtitle(const AudioSaveStep& step, double seconds) {
  const qint64 bytes = std::llround(step.bitsPerSecond / 8.0 * seconds);
  return step.description + QStringLiteral(", ") + QString::number(step.bitsPerSecond / 1000) +
         QStringLiteral(" kb/s · about ") + fileSize(bytes);
}

QString AudioShrink::_soundsLike(int bitsPerSecond) {
  const QList<AudioSaveStep>& steps = AudioSaveStep::all();
  QString description = steps.first().description;
  for (const AudioSaveStep& step : steps) {
    if (step.bitsPerSecond <= bitsPerSecond) description = step.description;
  }
  return description.toLower();
}

ShrinkSizeRange AudioShrink::sizeRange(int fileRate, double seconds) {
  const double largestRate = std::round(std::clamp(0.9 * fileRate, double(kSmallestRate), double(kLargestRate)));
  return {std::llround(seconds * (kSmallestRate / 8.0)), std::llround(largestRate / 8.0 * seconds)};
}
