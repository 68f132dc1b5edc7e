#include "audio_editor/wav_envelope.h"

#include "audio_editor/sample_peak.h"

#include "base/state_error.h"

#include <QIODevice>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void fileFailed(const QIODevice& device) { throw SoundFileError(device.errorString().toStdString()); }

// Reads up to `size` bytes at `position`; fewer only where the file ends.
qint64 readAt(QIODevice& device, qint64 position, char* into, qint64 size) {
  if (!device.seek(position)) fileFailed(device);
  const qint64 got = device.read(into, size);
  if (got < 0) fileFailed(device);
  return got;
}

bool isWav(QIODevice& device) {
  char header[12];
  return readAt(device, 0, header, sizeof header) == qint64(sizeof header) && std::memcmp(header, "RIFF", 4) == 0 &&
         std::memcmp(header + 8, "WAVE", 4) == 0;
}

WavLayout walkChunks(QIODevice& device) {
  const qint64 fileLength = device.size();
  WavLayout layout;
  qint64 position = 12;
  while (position + 8 <= fileLength) {
    char header[8];
    if (readAt(device, position, header, sizeof header) < qint64(sizeof header)) break;
    const qint64 size = qFromLittleEndian<quint32>(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      char body[16] = {};  // a body cut short by the end of the file reads as zeros
      readAt(device, position + 8, body, sizeof body);
      layout.channels = qFromLittleEndian<quint16>(body + 2);
      layout.sampleRate = qFromLittleEndian<quint32>(body + 4);
      layout.bitsPerSample = qFromLittleEndian<quint16>(body + 14);
    } else if (std::memcmp(header, "data", 4) == 0) {
      // An unfinished header may claim more data than was ever written.
      layout.dataStart = position + 8;
      layout.dataLength = std::min(size, fileLength - layout.dataStart);
      break;
    }
    position += 8 + size + (size & 1);  // odd chunks carry a pad byte
  }
  return layout;
}

void checkSound(const WavLayout& layout) {
  if (layout.dataStart < 0 || layout.channels == 0 || layout.sampleRate == 0) {
    throw StateError(QStringLiteral("The WAV file has no sound in it."));
  }
  if (layout.bitsPerSample != 16) throw StateError(QStringLiteral("Not 16-bit sound."));
}

}  // namespace

PeakEnvelope::PeakEnvelope(qint64 channels, qint64 sampleRate, qint64 frames)
    : _peakOf(samplePeakFunction()),
      _channels(channels),
      _bucketFrames(std::max<qint64>(1, sampleRate / SoundWav::kPeaksPerSecond)),
      _peaks(QList<float>((frames + _bucketFrames - 1) / _bucketFrames, 0.0f)) {}

// One bucket's run at a time; only the first bucket is found by division.
void PeakEnvelope::add(const qint16* samples, qint64 count, qint64 at) {
  float* peak = _peaks.data() + at / _bucketFrames;
  qint64 bucketEnd = (at / _bucketFrames + 1) * _bucketFrames;  // the next bucket's first frame
  for (qint64 i = 0; i < count; ++peak, bucketEnd += _bucketFrames) {
    const qint64 runEnd = std::min(count, (bucketEnd - at) * _channels);
    const float value = float(_peakOf(samples + i, runEnd - i) / 32768.0);
    if (value > *peak) *peak = value;
    i = runEnd;
  }
}

void PeakEnvelope::extend(qint64 frames) {
  const qint64 buckets = (frames + _bucketFrames - 1) / _bucketFrames;
  if (buckets <= _peaks.size()) return;
  // Doubling, so that a file followed as it grows is not copied over and over.
  if (buckets > _peaks.capacity()) _peaks.reserve(std::max(buckets, 2 * _peaks.capacity()));
  _peaks.resize(buckets, 0.0f);
}

void PeakEnvelope::raise(qint64 bucket, float value) {
  float& peak = _peaks[bucket];
  peak = std::max(peak, value);
}

WavLayout WavEnvelope::layout(QIODevice& device) {
  if (!isWav(device)) throw StateError(QStringLiteral("Not a WAV file."));
  const WavLayout layout = walkChunks(device);
  checkSound(layout);
  return layout;
}

void WavEnvelope::addFrames(QIODevice& device, const WavLayout& layout, qint64 from, qint64 to,
                            PeakEnvelope& envelope, qint64 at) {
  if (from >= to) return;
  if (!device.seek(layout.dataStart + from * layout.frameBytes())) fileFailed(device);
  std::vector<qint16> slice(std::min(to - from, kSliceFrames) * layout.channels);
  for (qint64 done = 0; done < to - from;) {
    const qint64 sliceFrames = std::min(kSliceFrames, to - from - done);
    const qint64 got = device.read(reinterpret_cast<char*>(slice.data()), sliceFrames * layout.frameBytes());
    if (got < 0) fileFailed(device);
    // Whole frames only: a file cut short mid-frame leaves its last frame out.
    const qint64 samples = got / layout.frameBytes() * layout.channels;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
      qFromLittleEndian<qint16>(slice.data(), samples, slice.data());
    }
    envelope.add(slice.data(), samples, at + done);
    // Counting what was asked for, not what came, so a file that shrinks while it is read
    // cannot keep the loop going.
    done += sliceFrames;
  }
}

SoundWav WavEnvelope::read(QIODevice& device) {
  const WavLayout found = layout(device);
  const qint64 frames = found.frames();
  PeakEnvelope envelope(found.channels, found.sampleRate, frames);
  addFrames(device, found, 0, frames, envelope, 0);
  return SoundWav(int(found.channels), found.sampleRate, frames, envelope.take());
}
