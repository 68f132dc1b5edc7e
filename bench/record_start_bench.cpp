// Measures how fast a recording starts and how its memory holds over a long take, on the
// private audio server's virtual microphone (scripts/test_audio_server.sh; PULSE_SERVER set).
// A tone is played into the microphone the whole time. Prints, as its last line,
//   start_vs_bare=<R> rss_growth_mb=<G>
// R: median of 10 of the time from ActiveRecording::begin to the first level reading of real
//    sound, over the median of 10 of the time from starting a bare QAudioSource on the same
//    device to its first buffer (goal <= 1.5). Both medians are printed in milliseconds.
// G: growth of the resident memory over a take of the given length (goal <= 5 MB).
// Usage: record_start_bench [seconds of the long take, default 300]

#include "sound_recorder/active_recording.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 10;
constexpr int kRate = 44100;
// A reading above this is sound from the feed, not the silence of an idle device.
constexpr double kSoundDb = -40;

void writeTone(const QString& path, double seconds) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return;
  const quint32 frames = quint32(seconds * kRate);
  QDataStream out(&file);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  out << quint32(36 + frames * 2);
  out.writeRawData("WAVEfmt ", 8);
  out << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(kRate * 2) << quint16(2) << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(frames * 2);
  for (quint32 i = 0; i < frames; ++i) out << qint16(16000 * std::sin(2 * M_PI * 440.0 * i / kRate));
}

// Runs the event loop until done() holds or the time runs out; false when it ran out.
template <typename Done>
bool waitFor(Done done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

template <typename T>
void awaitDone(QCoro::Task<T> task) {
  bool done = false;
  auto watch = [](QCoro::Task<T> inner, bool& done) -> QCoro::Task<> {
    co_await std::move(inner);
    done = true;
  };
  watch(std::move(task), done);
  waitFor([&] { return done; }, 15000);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

double bareStartMs() {
  QAudioFormat format;
  format.setSampleRate(kRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  QAudioSource source(QMediaDevices::defaultAudioInput(), format);
  // The recorder's own buffer: 100 ms.
  source.setBufferSize(format.bytesForDuration(100'000));
  QElapsedTimer clock;
  clock.start();
  QIODevice* device = source.start();
  bool first = false;
  QObject::connect(device, &QIODevice::readyRead, [&] {
    if (!device->readAll().isEmpty()) first = true;
  });
  waitFor([&] { return first; }, 10000);
  const double ms = clock.nsecsElapsed() / 1e6;
  source.stop();
  return ms;
}

double recordingStartMs(ActiveRecording& recording) {
  QElapsedTimer clock;
  clock.start();
  recording.begin(nullptr);
  bool heard = false;
  QObject::connect(&recording.level(), &ChangeNotifier::changed, [&] {
    if (recording.level().value() > kSoundDb) heard = true;
  });
  waitFor([&] { return heard || recording.error().has_value(); }, 15000);
  const double ms = clock.nsecsElapsed() / 1e6;
  if (recording.error()) std::fprintf(stderr, "%s\n", qPrintable(*recording.error()));
  awaitDone(recording.cancel());
  return ms;
}

double residentMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
    std::fprintf(stderr, "PULSE_SERVER is not set: start scripts/test_audio_server.sh first\n");
    return 2;
  }
  const double longSeconds = argc > 1 ? std::atof(argv[1]) : 300.0;
  QTemporaryDir folder;
  const QString tone = folder.filePath(QStringLiteral("tone.wav"));
  writeTone(tone, longSeconds + 120);
  QProcess feed;
  feed.start(QStringLiteral("paplay"), {QStringLiteral("--device=micfeed"), tone});
  if (!feed.waitForStarted(5000)) return 1;
  QThread::msleep(500);

  int takes = 0;
  ActiveRecording::Parts parts;
  parts.newPath = [&folder, &takes]() -> QCoro::Task<QString> {
    co_return folder.filePath(QStringLiteral("audio_%1.m4a").arg(++takes));
  };
  ActiveRecording recording(parts);

  std::vector<double> bare;
  std::vector<double> active;
  bareStartMs();  // the first stream of a process pays for the connection to the server
  for (int run = 0; run < kRuns; ++run) {
    bare.push_back(bareStartMs());
    active.push_back(recordingStartMs(recording));
    std::printf("run %d: bare %.1f ms, recording %.1f ms\n", run + 1, bare.back(), active.back());
    std::fflush(stdout);
  }
  const double bareMs = median(bare);
  const double activeMs = median(active);
  std::printf("median: bare %.1f ms, recording %.1f ms\n", bareMs, activeMs);

  recording.begin(nullptr);
  waitFor([&] { return recording.started(); }, 15000);
  waitFor([] { return false; }, 10000);  // settled
  const double before = residentMb();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < longSeconds * 1000) {
    waitFor([] { return false; }, 30000);
    std::printf("take at %.0f s: %.1f MB resident\n", clock.elapsed() / 1000.0, residentMb());
    std::fflush(stdout);
  }
  const double after = residentMb();
  awaitDone(recording.stop());
  feed.kill();
  feed.waitForFinished(5000);
  std::printf("resident before %.1f MB, after %.1f MB\n", before, after);
  std::printf("start_vs_bare=%.2f rss_growth_mb=%.2f\n", activeMs / bareMs, after - before);
  return 0;
}
