/*
 * Measures a recording's bit rate and makes smaller AAC copies of it through MediaConversion,
 * along with the arithmetic that the size questions rely on. measure reads the file size on a
 * worker and the length from the conversion. atQuality builds on measure: it checks savesEnough,
 * asks the encoder for kFirstAsk of the rate, and makes the copy once more with nextAsk when it
 * overshoots, then keeps the smaller copy and removes the other. The static helpers share
 * promisedBytes and rateOf, so the promises shown in the menu match the check made on the copy.
 */
#include "audio_editor/audio_shrink.h"

#include "audio_editor/file_size.h"
#include "base/debug_log.h"
#include "base/on_worker.h"
#include "base/remove_quietly.h"
#include "ffmpeg/media_conversion.h"
#include "platform/ffmpeg_runner.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {
// The bounds, in bits per second, that sizeRange holds the slider's ends within.
constexpr int kSmallestRate = 12000;
constexpr int kLargestRate = 128000;
}  // namespace

AudioShrink::AudioShrink(MediaConversion& conversion) : _conversion(conversion) {}

AudioShrink& AudioShrink::instance() {
  // Built on the first call and not deleted here, so the one runner outlives every screen that
  // uses it.
  static auto* runner = new FfmpegRunner();
  static auto* conversion = new MediaConversion(*runner);
  static auto* shrink = new AudioShrink(*conversion);
  return *shrink;
}

QCoro::Task<std::optional<ShrinkMeasure>> AudioShrink::measure(QString path) {
  const auto sizeOf = [path] { return QFileInfo(path).size(); };
  const qint64 bytes = co_await onWorker(sizeOf);
  const std::optional<std::chrono::milliseconds> length = co_await _conversion.videoLength(path);
  // A length that cannot be read counts as zero and ends in the nullopt below.
  const qint64 milliseconds = length ? length->count() : 0;
  // An empty or zero-length file gives no measure, which also keeps rateOf from dividing by zero.
  if (bytes <= 0 || milliseconds <= 0) co_return std::nullopt;
  const double seconds = double(milliseconds) / 1000.0;
  // Example: 720,000 bytes over 60 s gives 96,000 b/s.
  co_return ShrinkMeasure{rateOf(double(bytes), seconds), bytes, seconds};
}

QCoro::Task<QString> AudioShrink::atQuality(QString path, int bitsPerSecond) {
  // A rate that is not positive leaves the recording as it is.
  if (bitsPerSecond <= 0) co_return path;
  const std::optional<ShrinkMeasure> measured = co_await measure(path);
  // Example: for a file at 64,000 b/s, a 64,000 step fails savesEnough (640,000 < 576,000 is
  // false), so the original path comes back.
  if (!measured || !savesEnough(bitsPerSecond, measured->bitsPerSecond)) co_return path;
  const qint64 promised = promisedBytes(bitsPerSecond, measured->seconds);
  // Example: 32,000 b/s over 60 s promises 240,000 bytes, and the encoder is first asked for
  // 27,200 b/s.
  const int asked = firstAsk(bitsPerSecond);
  const QString copy = co_await _conversion.shrinkAudio(path, bitsPerSecond, asked);
  const auto sizeOfCopy = [copy] { return QFileInfo(copy).size(); };
  const qint64 bytes = co_await onWorker(sizeOfCopy);
  // With 240,000 bytes promised, only a copy over 252,000 bytes is made again.
  if (!missed(bytes, promised)) co_return copy;
  QString again;
  try {
    // Only this second run is caught; a failure of the first run reaches the caller.
    again = co_await _conversion.shrinkAudio(path, bitsPerSecond, nextAsk(asked, bytes, promised));
  } catch (const std::exception& error) {
    // The first copy is whole, only heavier than promised: it still goes on.
    debugLog(QStringLiteral("smaller copy"), error);
    co_return copy;
  }
  const auto sizeOfAgain = [again] { return QFileInfo(again).size(); };
  const qint64 againBytes = co_await onWorker(sizeOfAgain);
  // The smaller of the two goes on; the other is no one's.
  const bool keepAgain = againBytes > 0 && againBytes < bytes;
  const QString dropped = keepAgain ? copy : again;
  const auto drop = [dropped] { removeQuietly(dropped, QStringLiteral("smaller copy")); };
  co_await onWorker(drop);
  co_return keepAgain ? again : copy;
}

qint64 AudioShrink::promisedBytes(int bitsPerSecond, double seconds) {
  return std::llround(bitsPerSecond / 8.0 * seconds);
}

int AudioShrink::firstAsk(int bitsPerSecond) { return int(std::lround(bitsPerSecond * kFirstAsk)); }

// Compared in doubles so the 1.05 factor is not truncated.
bool AudioShrink::missed(qint64 bytes, qint64 promised) { return double(bytes) > double(promised) * kMissed; }

int AudioShrink::nextAsk(int asked, qint64 bytes, qint64 promised) {
  // A size that is not positive would divide by zero, so the same ask is returned.
  if (bytes <= 0) return asked;
  // Example: asked 27,200, got 300,000 bytes against 240,000 promised, giving 27,200 × 0.92 × 0.8
  // ≈ 20,019.
  return int(std::lround(asked * kAim * double(promised) / double(bytes)));
}

QString AudioShrink::copyName(const QString& name) {
  // Because dot must be above 0, ".hidden" becomes ".hidden.m4a", "talk.wav" becomes "talk.m4a"
  // and "a.b.mp3" becomes "a.b.m4a".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot > 0 ? name.left(dot) : name;
  return stem + QStringLiteral(".m4a");
}

// Callers pass seconds above zero.
int AudioShrink::rateOf(double bytes, double seconds) { return int(std::llround(bytes * 8.0 / seconds)); }

// Example: with fileRate 100,000, a step of 90,000 gives 900,000 against 900,000 and fails, while
// 89,999 passes.
bool AudioShrink::savesEnough(int bitsPerSecond, int fileRate) {
  // In whole numbers, so a step at exactly 0.9 × the rate is never let through by rounding.
  return qint64(bitsPerSecond) * 10 < qint64(fileRate) * 9;
}

QList<AudioSaveStep> AudioShrink::offeredSteps(int fileRate) {
  QList<AudioSaveStep> offered;
  // The result keeps the order of AudioSaveStep::all().
  for (const AudioSaveStep& step : AudioSaveStep::all()) {
    if (savesEnough(step.bitsPerSecond, fileRate)) offered.append(step);
  }
  return offered;
}

QString AudioShrink::stepSubtitle(const AudioSaveStep& step, double seconds) {
  const qint64 bytes = promisedBytes(step.bitsPerSecond, seconds);
  // Integer division truncates, so 12,500 b/s shows as "12".
  return step.description + QStringLiteral(", ") + QString::number(step.bitsPerSecond / 1000) +
         QStringLiteral(" kb/s · about ") + fileSize(bytes);
}

QString AudioShrink::soundsLike(int bitsPerSecond) {
  const QList<AudioSaveStep>& steps = AudioSaveStep::all();
  // Starting from the first step gives a rate below every step that step's description.
  QString description = steps.first().description;
  for (const AudioSaveStep& step : steps) {
    // The last step in list order whose rate is not above the argument wins.
    if (step.bitsPerSecond <= bitsPerSecond) description = step.description;
  }
  return description.toLower();
}

ShrinkSizeRange AudioShrink::sizeRange(int fileRate, double seconds) {
  // Example: fileRate 96,000 over 60 s gives 86,400 and 648,000 bytes at the top, with 90,000 at
  // the bottom; fileRate 10,000 clamps up to 12,000, so both ends meet.
  const double largestRate = std::round(std::clamp(0.9 * fileRate, double(kSmallestRate), double(kLargestRate)));
  return {std::llround(seconds * (kSmallestRate / 8.0)), std::llround(largestRate / 8.0 * seconds)};
}
