#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// How the final render changes the sound.
struct EditOptions {
  double volume = 1.0;
  double speed = 1.0;
  bool keepPitch = true;  // the tempo changes without resampling; the pitch still follows audioPitchFactor
  double semitones = 0.0;
};

// The factor by which the result's pitch differs from the recording. With keepPitch the
// speed still moves the pitch, the other way: at speed 2 the factor is 0.5. Throws
// std::invalid_argument for a speed that is not a finite number above 0, semitones that are
// not finite, or a factor beyond what a double holds.
double audioPitchFactor(bool keepPitch, double semitones, double speed);

// The ffmpeg command lines of the media conversions, kept apart from running them.
namespace FfmpegArguments {

// Seconds with exactly three decimals.
QString seconds(std::chrono::milliseconds time);

QStringList audioPreviewWav(const QString& path, const QString& output);
QStringList runAudioGraph(const QStringList& inputs, const QString& graph, const QString& output);
QStringList editAudio(const QString& path, std::chrono::milliseconds start, std::chrono::milliseconds end,
                      const QStringList& filters, const QString& output);
// A smaller copy at bitsPerSecond, which picks the channels and the sample rate; the encoder is
// asked for `encodeAt` (by default bitsPerSecond itself).
QStringList shrinkAudio(const QString& path, int bitsPerSecond, const QString& output,
                        std::optional<int> encodeAt = std::nullopt);

// Throws std::invalid_argument for options no render can follow: a speed that is not a
// finite number above 0, semitones that are not finite, a volume that is not a finite number
// of at least 0.
void checkEditOptions(const EditOptions& options);
// The audio filters of the final render; `sampleRate` is the input's, when known. Throws as
// checkEditOptions.
QStringList editFilters(const EditOptions& options, std::optional<int> sampleRate);
// Whether editFilters needs the input's sample rate (only a pitch change resamples).
bool needsSampleRate(const EditOptions& options);
// atempo filters that change the tempo by x; none when x is within 0.0005 of 1. Throws
// std::invalid_argument unless x is a finite number above 0.
QStringList tempoChain(double x);
// Tempo by `speed` and pitch by `factor`, independently.
QStringList speedFilters(double speed, double factor, std::optional<int> sampleRate);
// The smaller copy's sample rate for its bit rate.
int shrinkSampleRate(int bitsPerSecond);

}  // namespace FfmpegArguments
