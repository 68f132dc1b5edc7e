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
