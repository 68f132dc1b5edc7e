#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <stdexcept>

// A file-system failure while reading a sound (cannot open, seek or read), passed on as is.
class SoundFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What the editor needs to know of a 16-bit PCM WAV file: its channels, rate and frames, its
// length and a peak envelope with one value per 10 ms of sound (100 per second), each in
// 0.0 … 1.0.
class SoundWav {
public:
  static constexpr int kPeaksPerSecond = 100;

  SoundWav(int channels, qint64 sampleRate, qint64 frames, QList<float> peaks)
      : _channels(channels), _sampleRate(sampleRate), _frames(frames), _peaks(std::move(peaks)) {}

  int channels() const { return _channels; }
  qint64 sampleRate() const { return _sampleRate; }
  qint64 frames() const { return _frames; }
  qint64 durationMs() const { return std::llround(double(_frames) * 1000.0 / double(_sampleRate)); }
  const QList<float>& peaks() const { return _peaks; }

  bool operator==(const SoundWav&) const = default;

  // Reads the file on a worker thread. Fails with StateError for a file that is not
  // 16-bit WAV sound and with SoundFileError when the file system fails.
  static QCoro::Task<SoundWav> read(QString path);
  // The same read, blocking the calling thread.
  static SoundWav readNow(const QString& path);

private:
  int _channels;
  qint64 _sampleRate;
  qint64 _frames;
  QList<float> _peaks;
};
