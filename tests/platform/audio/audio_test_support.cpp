/*
 * Helpers shared by the audio tests: they make sine tones and write them as WAV, decode and probe
 * files through the ffmpeg and ffprobe command-line tools, and measure peak level, frequency and
 * the loud span of 16-bit samples. PulseServerPause stops the test sound server's process and lets
 * it run again. MicFeed plays a WAV into the "micfeed" device through paplay. SpeakerTap records
 * the speaker's monitor through parec into a temporary file until finish() stops the recording and
 * returns the samples. The level helpers read silence as -120 dB, and a negative end index means
 * the end of the samples.
 */
#include "audio_test_support.h"

#include "platform/audio/wav_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <cmath>

#include <signal.h>

namespace audiotest {

QVector<qint16> toneSamples(double frequency, double seconds, double amplitudeDb, int sampleRate) {
  // -6 dB gives about 0.501 × 32768 ≈ 16423; at 0 dB the positive peaks would reach 32768, and the
  // clamp below keeps them at 32767.
  const double amplitude = 32768.0 * std::pow(10.0, amplitudeDb / 20.0);
  // The sample count is truncated: 1.2 s at 44.1 kHz is 52920 samples.
  QVector<qint16> samples(qsizetype(seconds * sampleRate));
  for (qsizetype i = 0; i < samples.size(); ++i)
    samples[i] = qint16(std::lround(std::clamp(amplitude * std::sin(2 * M_PI * frequency * i / sampleRate), -32768.0, 32767.0)));
  return samples;
}

void writeToneWav(const QString& path, double frequency, double seconds, double amplitudeDb, int sampleRate,
                  int channels) {
  const QVector<qint16> mono = toneSamples(frequency, seconds, amplitudeDb, sampleRate);
  QVector<qint16> interleaved(mono.size() * channels);
  for (qsizetype i = 0; i < mono.size(); ++i)
    for (int c = 0; c < channels; ++c) interleaved[i * channels + c] = mono[i];
  WavFileWriter writer(path, sampleRate, channels);
  // The count passed is in frames (mono.size()), each holding one sample per channel.
  writer.write(interleaved.constData(), int(mono.size()));
  writer.finish();
}

QVector<qint16> decodeWithFfmpeg(const QString& path, int sampleRate) {
  // Raw signed 16-bit little-endian mono at the requested rate goes to standard output ("-");
  // -nostdin stops ffmpeg from waiting for keyboard input.
  const QStringList arguments{"-v", "error", "-nostdin", "-i", path, "-f", "s16le", "-ac", "1",
                              "-ar", QString::number(sampleRate), "-"};
  const ChildResult result = awaitTask(ChildProcess::run("ffmpeg", arguments));
  // Two bytes per sample; an odd trailing byte is dropped.
  QVector<qint16> samples(result.output.size() / 2);
  memcpy(samples.data(), result.output.constData(), size_t(samples.size()) * 2);
  return samples;
}

std::optional<Probe> probeWithFfprobe(const QString& path) {
  const QStringList arguments{"-v", "error", "-show_entries",
                              "format=format_name,duration:stream=codec_name,profile,sample_rate,channels",
                              "-of", "json", path};
  const ChildResult result = awaitTask(ChildProcess::run("ffprobe", arguments));
  // A failed ffprobe run or a file without streams gives no Probe; only the first stream is read.
  if (!result.succeeded()) return std::nullopt;
  const QJsonObject root = QJsonDocument::fromJson(result.output).object();
  const QJsonArray streams = root["streams"].toArray();
  if (streams.isEmpty()) return std::nullopt;
  const QJsonObject stream = streams[0].toObject();
  Probe probe;
  probe.formatName = root["format"].toObject()["format_name"].toString();
  // ffprobe's JSON gives duration and sample_rate as strings but channels as a number, hence the
  // different conversions.
  probe.duration = root["format"].toObject()["duration"].toString().toDouble();
  probe.codec = stream["codec_name"].toString();
  probe.profile = stream["profile"].toString();
  probe.sampleRate = stream["sample_rate"].toString().toInt();
  probe.channels = stream["channels"].toInt();
  return probe;
}

double peakDb(const QVector<qint16>& samples, qsizetype from, qsizetype to) {
  if (to < 0) to = samples.size();
  int peak = 0;
  for (qsizetype i = from; i < to; ++i) peak = std::max(peak, std::abs(int(samples[i])));
  // A peak of 16384 reads 20·log10(0.5) ≈ -6.02 dB; -32768 reads exactly 0.
  return peak == 0 ? -120.0 : 20.0 * std::log10(peak / 32768.0);
}

double toneFrequency(const QVector<qint16>& samples, int sampleRate, qsizetype from, qsizetype to) {
  if (to < 0) to = samples.size();
  qsizetype first = -1, last = -1;
  int crossings = 0;
  for (qsizetype i = from + 1; i < to; ++i) {
    // Only rising crossings (negative to zero or above) are counted, once per period.
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (first < 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // The first and last crossing enclose crossings - 1 whole periods: 10 crossings spread over 900
  // samples at 44.1 kHz give 9 × 44100 / 900 = 441 Hz. Fewer than two crossings give 0.
  return (crossings - 1) * double(sampleRate) / double(last - first);
}

std::pair<qsizetype, qsizetype> soundSpan(const QVector<qint16>& samples, int sampleRate, double thresholdDb) {
  // 10 ms blocks: 441 samples at 44.1 kHz. Samples after the last whole block are not looked at.
  const qsizetype block = sampleRate / 100;
  qsizetype first = -1, end = 0;
  for (qsizetype start = 0; start + block <= samples.size(); start += block) {
    if (peakDb(samples, start, start + block) > thresholdDb) {
      if (first < 0) first = start;
      end = start + block;
    }
  }
  // The span runs from the first loud block to the end of the last one, quiet blocks in between
  // included; no loud block gives {0, 0}.
  return first < 0 ? std::pair<qsizetype, qsizetype>{0, 0} : std::pair{first, end};
}

QString pulseServer() { return qEnvironmentVariable("PULSE_SERVER"); }

namespace {
// scripts/test_audio_server.sh keeps the server's process id as the first line of "pids" in
// its folder, two levels above the socket that PULSE_SERVER names.
qint64 pulseServerPid() {
  QString socket = pulseServer();
  if (!socket.startsWith("unix:")) return 0;
  socket.remove(0, 5);
  // For "unix:/tmp/x/run/native" this opens "/tmp/x/pids".
  QFile pids(QFileInfo(QFileInfo(socket).path()).path() + "/pids");
  if (!pids.open(QIODevice::ReadOnly)) return 0;
  return pids.readLine().trimmed().toLongLong();
}
}  // namespace

PulseServerPause::PulseServerPause(int guardSeconds) {
  const qint64 pid = pulseServerPid();
  if (pid <= 0) return;
  // The guard first: the server must never stay stopped, or every later audio test hangs.
  if (!QProcess::startDetached("sh", {"-c", QString("sleep %1; kill -CONT %2").arg(guardSeconds).arg(pid)})) return;
  // _pid is set only when the stop succeeded, so resume() continues only a process this object
  // stopped.
  if (::kill(pid_t(pid), SIGSTOP) == 0) _pid = pid;
}

PulseServerPause::~PulseServerPause() { resume(); }

bool PulseServerPause::serverStopped() const {
  QFile stat(QString("/proc/%1/stat").arg(_pid));
  if (_pid <= 0 || !stat.open(QIODevice::ReadOnly)) return false;
  // "pid (name) state ...": the state follows the name's closing bracket.
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  // The last ')' is used in case the name contains one; close + 2 skips ") " to the state letter,
  // and "T" means stopped.
  return close > 0 && line.mid(close + 2, 1) == "T";
}

void PulseServerPause::resume() {
  if (_pid > 0) ::kill(pid_t(_pid), SIGCONT);
  // Zeroing _pid makes a second resume(), such as the destructor's after an explicit one, send
  // nothing.
  _pid = 0;
}

bool threadNamed(const QString& name) {
  const QDir tasks("/proc/self/task");
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + "/comm"));
    // comm holds the kernel's name for the thread, followed by a newline, which trimmed() removes.
    if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name) return true;
  }
  return false;
}

MicFeed::MicFeed(const QString& wavPath) {
  _process.start("paplay", {"--device=micfeed", wavPath});
  // A failed start only warns; the test then runs with no sound on the device.
  if (!_process.waitForStarted(5000)) qWarning("paplay did not start");
}

MicFeed::~MicFeed() {
  if (_process.state() != QProcess::NotRunning) {
    _process.kill();
    _process.waitForFinished(5000);
  }
}

void MicFeed::waitUntilDone(int timeoutMs) {
  // If paplay is still running when the time runs out, a failure is recorded for the current test.
  QTRY_VERIFY_WITH_TIMEOUT(_process.state() == QProcess::NotRunning, timeoutMs);
}

SpeakerTap::SpeakerTap(int sampleRate) {
  // Straight into a file: the pipe never fills while a test is busy elsewhere.
  _file.open();
  _process.setStandardOutputFile(_file.fileName());
  _process.start("parec", {"--device=kelvo_speaker.monitor", "--raw", "--format=s16le",
                           "--rate=" + QString::number(sampleRate), "--channels=1", "--latency-msec=20"});
  if (!_process.waitForStarted(5000)) qWarning("parec did not start");
}

SpeakerTap::~SpeakerTap() {
  if (_process.state() != QProcess::NotRunning) {
    _process.kill();
    _process.waitForFinished(5000);
  }
}

QVector<qint16> SpeakerTap::finish() {
  // terminate() asks parec to stop rather than killing it, so it can write out what it still holds
  // before the file is read.
  _process.terminate();
  _process.waitForFinished(5000);
  QFile file(_file.fileName());
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  QVector<qint16> samples(bytes.size() / 2);
  // Two bytes per sample, as parec was told to record; an odd trailing byte is dropped.
  memcpy(samples.data(), bytes.constData(), size_t(samples.size()) * 2);
  return samples;
}

}  // namespace audiotest
