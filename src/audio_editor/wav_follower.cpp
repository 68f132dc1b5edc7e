#include "audio_editor/wav_follower.h"

#include "audio_editor/wav_envelope.h"
#include "base/state_error.h"

#include <QFile>
#include <QThread>

#include <optional>

namespace {

// How long the follower waits for more of the file: the writer fills its buffer in far less.
constexpr int kPollMs = 5;

// The layout once the header is whole, or none while it is still being written.
std::optional<WavLayout> headerOf(QFile& file) {
  try {
    return WavEnvelope::layout(file);
  } catch (const StateError&) {
    return std::nullopt;
  }
}

}  // namespace

namespace WavFollower {

SoundWav follow(const QString& path, const std::atomic_bool& written) {
  QFile file(path);
  std::optional<WavLayout> layout;
  std::optional<PeakEnvelope> envelope;
  qint64 done = 0;
  for (;;) {
    // Looked at before the file, so that once it is set, what the file then holds is all.
    const bool finished = written.load();
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && finished)
      throw SoundFileError((path + QStringLiteral(": ") + file.errorString()).toStdString());
    if (file.isOpen() && !layout && (layout = headerOf(file))) envelope.emplace(layout->channels, layout->sampleRate, 0);
    // Until the writer ends, the header's data size is a placeholder: the file's size counts.
    const qint64 frames = layout ? (file.size() - layout->dataStart) / layout->frameBytes() : 0;
    if (frames > done) {
      envelope->extend(frames);
      WavEnvelope::addFrames(file, *layout, done, frames, *envelope, done);
      done = frames;
    } else if (finished) {
      break;
    } else {
      QThread::msleep(kPollMs);
    }
  }
  if (!layout) return WavEnvelope::read(file);  // fails as a read of what is there does
  const WavLayout whole = WavEnvelope::layout(file);
  if (whole.channels != layout->channels || whole.sampleRate != layout->sampleRate || whole.frames() != done)
    return WavEnvelope::read(file);
  return SoundWav(int(whole.channels), whole.sampleRate, done, envelope->take());
}

}  // namespace WavFollower
