// What adding a recording from outside costs over copying it by hand.
//
//   import_bench [megabytes]   (default 1024) prints:
//     import_s / cp_s   RecordingImport::addOne of a WAV of that size (from the same file system
//                       into the recordings folder, the library re-read), and cp of the same file
//     stall_ms          the longest the event loop went unanswered while the file was added,
//                       beyond the 1 ms tick that measures it
//   and as its last line: import_vs_cp=<R> stall_ms=<S>
// Each time is the median of three runs taken in turn, the stall the worst of them; the file is
// in the page cache for both sides, and each copy is put on the disk before the next run.

#include "app/recording_import.h"
#include "app/recordings_library.h"
#include "bench_timing.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
QCoro::Task<std::optional<double>> noLength(QString) { co_return std::nullopt; }

bool runProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 44,100 Hz 16-bit stereo of a changing tone, `megabytes` of sound after the header.
void writeWav(const QString& path, qint64 megabytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("could not write the WAV");
  const qint64 bytes = megabytes << 20;
  QByteArray header(44, '\0');
  char* h = header.data();
  std::memcpy(h, "RIFF", 4);
  qToLittleEndian(quint32(36 + bytes), h + 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  qToLittleEndian(quint32(16), h + 16);
  qToLittleEndian(quint16(1), h + 20);
  qToLittleEndian(quint16(2), h + 22);
  qToLittleEndian(quint32(44100), h + 24);
  qToLittleEndian(quint32(44100 * 4), h + 28);
  qToLittleEndian(quint16(4), h + 32);
  qToLittleEndian(quint16(16), h + 34);
  std::memcpy(h + 36, "data", 4);
  qToLittleEndian(quint32(bytes), h + 40);
  file.write(header);
  std::vector<qint16> block(1 << 19);
  for (qint64 written = 0, n = 0; written < bytes; written += qint64(block.size() * 2)) {
    for (qint16& sample : block) sample = qint16((++n * 37) % 20000 - 10000);
    file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 2));
  }
}

void warm(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("could not read the WAV");
  QByteArray buffer(8 << 20, Qt::Uninitialized);
  while (file.read(buffer.data(), buffer.size()) > 0) {
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const qint64 megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 1024;
  return runBenchmark([&] {
    QTemporaryDir dir;  // source and recordings folder on one file system
    const QString source = dir.filePath("outside/Long talk.wav");
    QDir().mkpath(dir.filePath("outside"));
    std::fprintf(stderr, "writing %lld MB of WAV into %s\n", megabytes, qPrintable(dir.path()));
    writeWav(source, megabytes);
    runProgram("sync", {});
    warm(source);  // in the page cache for both sides

    const QString folder = dir.filePath("recordings");
    RecordingsLibrary library(RecordingsLibrary::Parts{folder, noLength});
    RecordingImport import(library);
    const auto forget = [&folder] {
      QDir(folder).removeRecursively();
      runProgram("sync", {});
    };

    // Turn about, so that neither side always meets the page cache and the disk as the other
    // left them; before each run the last copies are removed and everything is on the disk.
    const QString copied = dir.filePath("cp.wav");
    std::vector<double> imports;
    std::vector<double> copies;
    qint64 stall = 0;
    for (int run = 0; run < 3; ++run) {
      forget();
      QElapsedTimer sinceTick;
      QTimer tick;
      tick.setTimerType(Qt::PreciseTimer);
      tick.setInterval(1);
      QObject::connect(&tick, &QTimer::timeout, [&] { stall = std::max(stall, sinceTick.restart() - 1); });
      QElapsedTimer clock;
      clock.start();
      sinceTick.start();
      tick.start();
      const QString added = awaitTask(import.addOne(source));
      tick.stop();
      imports.push_back(double(clock.nsecsElapsed()) / 1e9);
      if (QFileInfo(added).size() != QFileInfo(source).size()) throw std::runtime_error("the copy is not whole");

      QFile::remove(copied);
      runProgram("sync", {});
      copies.push_back(secondsOf([&] {
        if (!runProgram("cp", {source, copied})) throw std::runtime_error("cp failed");
      }));
    }
    forget();
    QFile::remove(copied);

    const double importSeconds = median(imports);
    const double cpSeconds = median(copies);
    std::printf("import_s=%.3f cp_s=%.3f (runs: import %.3f %.3f %.3f, cp %.3f %.3f %.3f)\n", importSeconds,
                cpSeconds, imports[0], imports[1], imports[2], copies[0], copies[1], copies[2]);
    std::printf("import_vs_cp=%.3f stall_ms=%lld\n", importSeconds / cpSeconds, stall);
    return 0;
  });
}
