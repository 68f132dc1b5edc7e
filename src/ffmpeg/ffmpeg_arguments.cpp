/*
 * Builds ffmpeg argument lists as plain data and checks the render options that feed them.
 * editFilters checks the options, gets the pitch factor from audioPitchFactor, then adds a volume
 * filter and the output of speedFilters. speedFilters either uses an atempo chain alone or
 * resamples to shift the pitch and then corrects the tempo with tempoChain, which splits the text
 * from TempoFilters::speed into separate filters. shrinkAudio picks mono and a sample rate from
 * the target bit rate through shrinkSampleRate.
 */
#include "ffmpeg/ffmpeg_arguments.h"

#include "ffmpeg/tempo_filters.h"

#include <cmath>
#include <stdexcept>

namespace {
// The rate speedFilters resamples around when the input's own rate is unknown; it is the same
// 44,100 Hz the working WAV files are written at.
constexpr int kDefaultSampleRate = 44100;

bool nearOne(double x) { return std::abs(x - 1.0) < 0.0005; }
}  // namespace

double audioPitchFactor(bool keepPitch, double semitones, double speed) {
  TempoFilters::checkFactor(speed, "a speed");
  if (!std::isfinite(semitones)) throw std::invalid_argument("semitones must be a finite number");
  // Example: keepPitch with speed 2 and 12 semitones gives 0.5 × 2 = 1, the original pitch;
  // without keepPitch, speed 1.5 and 0 semitones give 1.5. The second check catches a result that
  // pow pushes to infinity or to 0.
  const double factor = (keepPitch ? 1.0 / speed : speed) * std::pow(2.0, semitones / 12.0);
  TempoFilters::checkFactor(factor, "a pitch factor");
  return factor;
}

namespace FfmpegArguments {

// Example: 1234 ms gives "1.234" and 500 ms gives "0.500".
QString seconds(std::chrono::milliseconds time) { return QString::number(double(time.count()) / 1000.0, 'f', 3); }

QStringList audioPreviewWav(const QString& path, const QString& output) {
  return {"-y", "-i", path, "-vn", "-c:a", "pcm_s16le", "-ar", "44100", output};
}

QStringList runAudioGraph(const QStringList& inputs, const QString& graph, const QString& output) {
  QStringList arguments{"-y"};
  for (const QString& input : inputs) arguments << "-i" << input;
  arguments += QStringList{"-filter_complex", graph, "-map", "[out]", "-c:a", "pcm_s16le", "-ar", "44100", output};
  return arguments;
}

QStringList editAudio(const QString& path, std::chrono::milliseconds start, std::chrono::milliseconds end,
                      const QStringList& filters, const QString& output) {
  // Cut on the input side: ffmpeg seeks instead of decoding what comes before the start.
  QStringList arguments{"-y", "-ss", seconds(start), "-to", seconds(end), "-i", path, "-vn"};
  // The filters run as one comma-joined -af chain in list order, so the volume filter comes before
  // the speed filters.
  if (!filters.isEmpty()) arguments << "-af" << filters.join(QLatin1Char(','));
  arguments += QStringList{"-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart", output};
  return arguments;
}

QStringList shrinkAudio(const QString& path, int bitsPerSecond, const QString& output, std::optional<int> encodeAt) {
  // encodeAt only changes the rate asked of the encoder; the mono choice and the sample rate still
  // follow bitsPerSecond.
  QStringList arguments{"-y", "-i", path, "-vn", "-c:a", "aac", "-b:a", QString::number(encodeAt.value_or(bitsPerSecond))};
  if (bitsPerSecond < 96000) arguments += QStringList{"-ac", "1"};  // small copies are mono
  arguments += QStringList{"-ar", QString::number(shrinkSampleRate(bitsPerSecond)), "-movflags", "+faststart", output};
  return arguments;
}

void checkEditOptions(const EditOptions& options) {
  if (!std::isfinite(options.volume) || options.volume < 0) {
    throw std::invalid_argument("a volume must be a finite number of at least 0, not " +
                                QString::number(options.volume).toStdString());
  }
  audioPitchFactor(options.keepPitch, options.semitones, options.speed);
}

bool needsSampleRate(const EditOptions& options) {
  const double factor = audioPitchFactor(options.keepPitch, options.semitones, options.speed);
  // True exactly when speedFilters will take its resampling branch, because a factor outside the
  // nearOne tolerance is never 1. A pure tempo change therefore skips the probe.
  return (options.speed != 1.0 || factor != 1.0) && !nearOne(factor);
}

QStringList editFilters(const EditOptions& options, std::optional<int> sampleRate) {
  checkEditOptions(options);
  const double factor = audioPitchFactor(options.keepPitch, options.semitones, options.speed);
  QStringList filters;
  // Only exactly 1.0 adds no filter; any other value, 0 included, is written with two decimals.
  if (options.volume != 1.0) filters << QStringLiteral("volume=") + QString::number(options.volume, 'f', 2);
  if (options.speed != 1.0 || factor != 1.0) filters << speedFilters(options.speed, factor, sampleRate);
  return filters;
}

QStringList tempoChain(double x) {
  TempoFilters::checkFactor(x, "a tempo");
  if (nearOne(x)) return {};
  return TempoFilters::speed(x).split(QLatin1Char(','));
}

QStringList speedFilters(double speed, double factor, std::optional<int> sampleRate) {
  if (nearOne(factor)) return tempoChain(speed);
  // Resampling moves pitch and tempo together; the tempo chain then puts the tempo right.
  const int rate = sampleRate.value_or(kDefaultSampleRate);
  // Example at 48,000 Hz with speed 1.5 and factor 1.5: asetrate=72000 raises pitch and tempo by
  // 1.5, aresample=48000 restores the rate, and tempoChain(1.0) adds nothing.
  QStringList filters{QStringLiteral("asetrate=") + QString::number(std::lround(rate * factor)),
                      QStringLiteral("aresample=") + QString::number(rate)};
  return filters + tempoChain(speed / factor);
}

int shrinkSampleRate(int bitsPerSecond) {
  // Example: 48,000 bit/s fails the first test, passes the second and gets 32,000 Hz.
  if (bitsPerSecond >= 56000) return 44100;
  if (bitsPerSecond >= 40000) return 32000;
  if (bitsPerSecond >= 20000) return 24000;
  if (bitsPerSecond >= 16000) return 16000;
  // Below that the encoder keeps under 2.5 kHz of sound anyway, and at 16 kHz it cannot go
  // under about 12.7 kbit/s on speech.
  return 8000;
}

}  // namespace FfmpegArguments
