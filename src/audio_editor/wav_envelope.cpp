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

// Where the walk found the format and the sound.
struct WavLayout {
  qint64 channels = 0;
  qint64 sampleRate = 0;
  qint64 bitsPerSample = 0;
  qint64 dataStart = -1;  // -1: no data chunk
  qint64 dataLength = 0;
};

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

class PeakEnvelope {
public:
  PeakEnvelope(qint64 frames, qint64 channels, qint64 sampleRate)
      : _peakOf(samplePeakFunction()),
        _channels(channels),
        _bucketFrames(std::max<qint64>(1, sampleRate / 100)),
        _peaks(QList<float>((frames + _bucketFrames - 1) / _bucketFrames, 0.0f)) {}

  // Takes `count` interleaved samples whose first one starts frame `firstFrame`, one
  // bucket's run at a time; only the first bucket is found by division.
  void add(const qint16* samples, qint64 count, qint64 firstFrame) {
    float* peak = _peaks.data() + firstFrame / _bucketFrames;
    qint64 bucketEnd = (firstFrame / _bucketFrames + 1) * _bucketFrames;  // the next bucket's first frame
    for (qint64 i = 0; i < count; ++peak, bucketEnd += _bucketFrames) {
      const qint64 runEnd = std::min(count, (bucketEnd - firstFrame) * _channels);
      const float value = float(_peakOf(samples + i, runEnd - i) / 32768.0);
      if (value > *peak) *peak = value;
      i = runEnd;
    }
  }

  QList<float> take() { return std::move(_peaks); }

private:
  SamplePeakFunction _peakOf;
  qint64 _channels;
  qint64 _bucketFrames;
  QList<float> _peaks;
};

QList<float> readPeaks(QIODevice& device, const WavLayout& layout, qint64 frames) {
  PeakEnvelope envelope(frames, layout.channels, layout.sampleRate);
  if (frames == 0) return envelope.take();
  if (!device.seek(layout.dataStart)) fileFailed(device);
  std::vector<qint16> slice(std::min(frames, WavEnvelope::kSliceFrames) * layout.channels);
  for (qint64 done = 0; done < frames;) {
    const qint64 sliceFrames = std::min(WavEnvelope::kSliceFrames, frames - done);
    const qint64 got = device.read(reinterpret_cast<char*>(slice.data()), sliceFrames * layout.channels * 2);
    if (got < 0) fileFailed(device);
    const qint64 samples = got / 2;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
      qFromLittleEndian<qint16>(slice.data(), samples, slice.data());
    }
    envelope.add(slice.data(), samples, done);
    // Counting what was asked for, not what came, so a file that shrinks while it is read
    // cannot keep the loop going.
    done += sliceFrames;
  }
  return envelope.take();
}

}  // namespace

SoundWav WavEnvelope::read(QIODevice& device) {
  if (!isWav(device)) throw StateError(QStringLiteral("Not a WAV file."));
  const WavLayout layout = walkChunks(device);
  checkSound(layout);
  const qint64 frames = layout.dataLength / (layout.channels * 2);
  QList<float> peaks = readPeaks(device, layout, frames);
  const qint64 durationMs = std::llround(double(frames) * 1000.0 / double(layout.sampleRate));
  return SoundWav(int(layout.channels), durationMs, std::move(peaks));
}
