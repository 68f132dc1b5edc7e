#include "audio_editor/step_envelope.h"

#include "audio_editor/sound_graph.h"
#include "audio_editor/wav_envelope.h"
#include "base/state_error.h"

#include <QFile>

#include <algorithm>
#include <variant>

namespace {

constexpr qint64 kRate = 44100;  // what every step writes

// The frame FFmpeg's trims take for a time: the nearest one, halves up (44.1 frames a ms).
qint64 frameAt(qint64 ms) { return (ms * (kRate / 100) + 5) / 10; }

struct OpenWav {
  QFile file;
  WavLayout layout;

  explicit OpenWav(const QString& path) : file(path) {
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
      throw SoundFileError((path + QStringLiteral(": ") + file.errorString()).toStdString());
    layout = WavEnvelope::layout(file);
  }
  bool holds(qint64 channels) const {
    return layout.channels == channels && layout.sampleRate == kRate && layout.bitsPerSample == 16;
  }
};

// A stretch of a file's frames [from, to) that lands on frame `at` of the new sound.
struct Placed {
  OpenWav* wav = nullptr;  // none: silence
  qint64 from = 0;
  qint64 to = 0;
};

// Adds a stretch of the current sound: where it moves by whole buckets, the buckets wholly
// inside it keep their peaks and only the frames at its two edges are read.
void placeCurrent(OpenWav& wav, const QList<float>& peaks, qint64 from, qint64 to, PeakEnvelope& envelope,
                  qint64 at) {
  const qint64 bucket = envelope.bucketFrames();
  const qint64 shift = from - at;
  const qint64 firstWhole = (at + bucket - 1) / bucket, endWhole = (at + to - from) / bucket;
  if (shift % bucket != 0 || firstWhole >= endWhole) {
    WavEnvelope::addFrames(wav.file, wav.layout, from, to, envelope, at);
    return;
  }
  WavEnvelope::addFrames(wav.file, wav.layout, from, firstWhole * bucket + shift, envelope, at);
  for (qint64 k = firstWhole; k < endWhole; ++k) envelope.raise(k, peaks[k + shift / bucket]);
  WavEnvelope::addFrames(wav.file, wav.layout, endWhole * bucket + shift, to, envelope, endWhole * bucket);
}

}  // namespace

namespace StepEnvelope {

std::optional<SoundWav> derive(const SoundWav& current, const QString& currentFile, const SoundStep& pieces,
                               const QString& layout, const std::optional<QString>& other) {
  const qint64 channels = layout == QStringLiteral("mono") ? 1 : layout == QStringLiteral("stereo") ? 2 : 0;
  if (current.channels() != channels || current.sampleRate() != kRate) return std::nullopt;
  const SoundStep kept = soundingPieces(pieces, current.durationMs());
  const bool hasFilter = std::any_of(kept.begin(), kept.end(), [](const SoundPiece& piece) {
    const auto* part = std::get_if<PartOf>(&piece);
    return part && part->filter && !part->filter->isEmpty();
  });
  if (hasFilter) return std::nullopt;

  OpenWav wav(currentFile);
  // The envelope must be this file's: its peaks are taken as they are.
  if (!wav.holds(channels) || wav.layout.frames() != current.frames()) return std::nullopt;
  std::optional<OpenWav> second;
  if (std::any_of(kept.begin(), kept.end(), [](const SoundPiece& piece) { return piece == SoundPiece(kOtherSound); })) {
    if (!other) return std::nullopt;
    try {
      second.emplace(*other);
    } catch (const StateError&) {
      return std::nullopt;  // not WAV sound: FFmpeg converts it
    }
    if (!second->holds(channels)) return std::nullopt;
  }

  QList<Placed> placed;
  qint64 frames = 0;
  for (const SoundPiece& piece : kept) {
    Placed stretch;
    if (const auto* part = std::get_if<PartOf>(&piece)) {
      const qint64 end = current.frames();
      stretch = {&wav, std::min(frameAt(part->fromMs), end), part->toMs ? std::min(frameAt(*part->toMs), end) : end};
    } else if (const auto* silence = std::get_if<Silence>(&piece)) {
      stretch = {nullptr, 0, frameAt(silence->ms)};
    } else {
      stretch = {&*second, 0, second->layout.frames()};
    }
    stretch.to = std::max(stretch.from, stretch.to);
    placed.append(stretch);
    frames += stretch.to - stretch.from;
  }

  PeakEnvelope envelope(channels, kRate, frames);
  qint64 at = 0;
  for (const Placed& stretch : placed) {
    if (stretch.wav == &wav) {
      placeCurrent(wav, current.peaks(), stretch.from, stretch.to, envelope, at);
    } else if (stretch.wav) {
      WavEnvelope::addFrames(stretch.wav->file, stretch.wav->layout, stretch.from, stretch.to, envelope, at);
    }
    at += stretch.to - stretch.from;
  }
  return SoundWav(int(channels), kRate, frames, envelope.take());
}

}  // namespace StepEnvelope
