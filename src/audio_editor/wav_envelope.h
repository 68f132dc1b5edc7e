#pragma once

#include "audio_editor/sample_peak.h"
#include "audio_editor/sound_wav.h"

class QIODevice;

// Where a WAV file's format and sound lie.
struct WavLayout {
  qint64 channels = 0;
  qint64 sampleRate = 0;
  qint64 bitsPerSample = 0;
  qint64 dataStart = -1;  // -1: no data chunk
  qint64 dataLength = 0;  // what the header claims, cut to what the file holds

  qint64 frameBytes() const { return channels * 2; }
  qint64 frames() const { return dataLength / frameBytes(); }
};

// A peak envelope being gathered: one value per bucket of sampleRate / 100 frames, the loudest
// sample of the bucket's frames in any channel, 0.0 … 1.0. Frames may come in any order and
// from several files; each only ever raises the peaks it falls under.
class PeakEnvelope {
public:
  PeakEnvelope(qint64 channels, qint64 sampleRate, qint64 frames);

  qint64 bucketFrames() const { return _bucketFrames; }
  // Takes `count` interleaved samples whose first one lands on frame `at`.
  void add(const qint16* samples, qint64 count, qint64 at);
  // Makes room for `frames` frames in all; new buckets start silent.
  void extend(qint64 frames);
  // Raises one bucket's peak to `value`.
  void raise(qint64 bucket, float value);
  QList<float> take() { return std::move(_peaks); }

private:
  SamplePeakFunction _peakOf;
  qint64 _channels;
  qint64 _bucketFrames;
  QList<float> _peaks;
};

// The WAV chunk walk and the one-pass peak envelope over an open, seekable device. It keeps
// at most one slice of kSliceFrames frames in memory, so an hour of sound costs no more than
// a second of it.
class WavEnvelope {
public:
  static constexpr qint64 kSliceFrames = 65536;

  // Fails with StateError ("Not a WAV file.", "The WAV file has no sound in it.",
  // "Not 16-bit sound.") or SoundFileError.
  static SoundWav read(QIODevice& device);
  // The header alone, with the same failures.
  static WavLayout layout(QIODevice& device);
  // Adds the device's frames [from, to) to the envelope, the first one landing on frame `at`.
  static void addFrames(QIODevice& device, const WavLayout& layout, qint64 from, qint64 to, PeakEnvelope& envelope,
                        qint64 at);
};
