#pragma once

// Helpers for the audio tests: tones written as files, sound decoded back with the real
// ffmpeg program, simple measurements, and the private PulseAudio server's virtual devices
// (a microphone fed through the sink "micfeed", a speaker whose monitor can be recorded).

#include "platform/child_process.h"
#include "support/await_task.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QVector>

#include <optional>

namespace audiotest {

// A sine tone as 16-bit PCM WAV; amplitudeDb is the peak in dBFS.
void writeToneWav(const QString& path, double frequency, double seconds, double amplitudeDb = -6.0,
                  int sampleRate = 44100, int channels = 1);
// Samples of a mono 16-bit PCM stream.
QVector<qint16> toneSamples(double frequency, double seconds, double amplitudeDb, int sampleRate);

// The file decoded by the ffmpeg program to mono 16-bit PCM at sampleRate; empty when ffmpeg
// cannot decode it. Partial files decode as far as they go.
QVector<qint16> decodeWithFfmpeg(const QString& path, int sampleRate = 44100);

struct Probe {
  QString formatName;
  QString codec;
  QString profile;
  int sampleRate = 0;
  int channels = 0;
  double duration = 0;
};
// What ffprobe says of the file's first stream; nothing when it cannot read it.
std::optional<Probe> probeWithFfprobe(const QString& path);

double peakDb(const QVector<qint16>& samples, qsizetype from = 0, qsizetype to = -1);
// The frequency of a tone by counting zero crossings over [from, to).
double toneFrequency(const QVector<qint16>& samples, int sampleRate, qsizetype from = 0, qsizetype to = -1);
// First and one-past-last sample louder than thresholdDb (in 10 ms blocks); {0, 0} when silent.
std::pair<qsizetype, qsizetype> soundSpan(const QVector<qint16>& samples, int sampleRate, double thresholdDb = -40);

// The private server's address from PULSE_SERVER; empty when unset.
QString pulseServer();

// Holds the private server still (SIGSTOP), so that every stream it is asked for hangs in
// its opening, as a device can. The server goes on when the pause is resumed or dropped, and
// in any case after `guardSeconds`, from a process of its own, should the test itself hang.
class PulseServerPause {
public:
  explicit PulseServerPause(int guardSeconds);
  ~PulseServerPause();
  PulseServerPause(const PulseServerPause&) = delete;
  PulseServerPause& operator=(const PulseServerPause&) = delete;

  // False when the server's process could not be found and held.
  bool holding() const { return _pid > 0; }
  // Whether the server is held still right now.
  bool serverStopped() const;
  void resume();

private:
  qint64 _pid = 0;
};

// Whether a thread of this process bears the name (as QThread gives its objectName to the
// system's thread).
bool threadNamed(const QString& name);

// Plays a file into the virtual microphone (paplay into "micfeed").
class MicFeed {
public:
  explicit MicFeed(const QString& wavPath);
  ~MicFeed();
  void waitUntilDone(int timeoutMs = 30000);

private:
  QProcess _process;
};

// Records the virtual speaker's monitor as mono 16-bit PCM while it lives.
class SpeakerTap {
public:
  explicit SpeakerTap(int sampleRate = 44100);
  ~SpeakerTap();
  // Stops recording and returns everything heard.
  QVector<qint16> finish();

private:
  QTemporaryFile _file;
  QProcess _process;
};

}  // namespace audiotest

// Tests that need the private server: skipped with a reason when run by hand without it,
// failed when the server is named but does not answer.
#define REQUIRE_PULSE_SERVER()                                                                  \
  do {                                                                                          \
    if (audiotest::pulseServer().isEmpty())                                                     \
      QSKIP("PULSE_SERVER is not set: run ./test.sh, which starts the private audio server");  \
    QVERIFY2(awaitTask(ChildProcess::run("pactl", {"info"})).succeeded(),                      \
             "the audio server named by PULSE_SERVER does not answer");                         \
  } while (false)
