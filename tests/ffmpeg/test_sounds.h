#pragma once

#include "support/media_fixtures.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Short input sounds for tests, made by the real ffmpeg from its own test sources.
namespace TestSounds {

// Runs ffmpeg quietly with the whole argument list; true when it ended well.
using MediaFixtures::runFfmpeg;

// A 16-bit WAV tone with noise under it, so every filter has something to work on.
inline bool tone(const QString& path, double seconds, int channels, int sampleRate = 44100) {
  const QString length = QString::number(seconds, 'f', 3);
  return runFfmpeg(
      {"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(sampleRate).arg(length),
       "-f", "lavfi", "-i",
       QStringLiteral("anoisesrc=color=pink:amplitude=0.05:sample_rate=%1:duration=%2").arg(sampleRate).arg(length),
       "-filter_complex", "[0:a][1:a]amix=inputs=2:duration=first", "-ac", QString::number(channels), "-c:a",
       "pcm_s16le", path});
}

// Stereo: one second of tone, `pause` seconds of silence, one second of tone.
inline bool toneWithPause(const QString& path, double pause) {
  const QString length = QString::number(2.0 + pause, 'f', 3);
  return runFfmpeg({"-f", "lavfi", "-i", QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(length),
                 "-af", QStringLiteral("volume='if(between(t,1,%1),0,1)':eval=frame").arg(1.0 + pause), "-ac", "2",
                 "-c:a", "pcm_s16le", path});
}

// A short video whose first stream is the picture and whose sound runs at `sampleRate`.
inline bool video(const QString& path, int sampleRate) {
  return runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-f", "lavfi", "-i",
                 QStringLiteral("sine=sample_rate=%1:duration=1").arg(sampleRate), "-map", "0:v", "-map", "1:a", "-c:v",
                 "mpeg4", "-c:a", "aac", path});
}

// A sound that never ends: a named pipe holding a WAV whose header promises more than ever
// comes, so ffmpeg keeps waiting for it. feed() adds silence without blocking.
class EndlessWav {
public:
  explicit EndlessWav(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0) return;
    _fd = ::open(name.constData(), O_RDWR);  // read-write: opening does not wait for a reader
    if (_fd < 0) return;
    QByteArray bytes(
        "RIFF\xff\xff\xff\xffWAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0"
        "data\xff\xff\xff\xff",
        44);
    bytes += QByteArray(32768, '\0');
    _ready = ::write(_fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    ::fcntl(_fd, F_SETFL, ::fcntl(_fd, F_GETFL) | O_NONBLOCK);
  }

  // Fills the pipe as far as it takes; ffmpeg reads about 5 MB before it starts writing.
  void feed() {
    static const QByteArray silence(65536, '\0');
    while (::write(_fd, silence.constData(), std::size_t(silence.size())) > 0) {
    }
  }
  ~EndlessWav() {
    if (_fd >= 0) ::close(_fd);
  }
  EndlessWav(const EndlessWav&) = delete;
  EndlessWav& operator=(const EndlessWav&) = delete;

  bool ready() const { return _ready; }

private:
  int _fd = -1;
  bool _ready = false;
};

}  // namespace TestSounds
