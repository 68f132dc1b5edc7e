// The model download against curl, over a loopback server, with a 200 MB file.
//
// R: the download and its check (FileDownload: the bytes into a ".part", SHA-1 as they come,
//    synced, renamed) over curl fetching the same file, then sha1sum and sync of it; best of
//    several interleaved runs each.
// W: megabytes the server sent twice when the connection is cut half-way and the download
//    goes on by itself.
// S: the longest the window's thread waited for its next turn while downloads ran, in ms
//    (a 2 ms timer that notes how late it comes).
// Last line: download_vs_curl=<R> resume_waste_mb=<W> stall_ms=<S>
// Usage: model_download_bench [rounds, default 3]

#include "bench_timing.h"
#include "platform/file_download.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <random>

namespace {
constexpr qint64 kBytes = 200'000'000;

QByteArray writeServedFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the served file");
  QCryptographicHash hash(QCryptographicHash::Sha1);
  std::mt19937_64 random(42);
  QByteArray piece(8 * 1024 * 1024, Qt::Uninitialized);
  for (qint64 written = 0; written < kBytes; written += piece.size()) {
    auto* words = reinterpret_cast<quint64*>(piece.data());
    for (qsizetype i = 0; i < piece.size() / 8; ++i) words[i] = random();
    const QByteArray part = piece.left(qsizetype(std::min<qint64>(piece.size(), kBytes - written)));
    file.write(part);
    hash.addData(part);
  }
  return hash.result().toHex();
}

void run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(600'000) || process.exitCode() != 0) {
    throw std::runtime_error(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAllStandardError())).toStdString());
  }
}

// How late the window's thread comes to a 2 ms timer, at worst.
class StallProbe {
public:
  StallProbe() {
    _timer.setInterval(2);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
      const qint64 now = _clock.nsecsElapsed();
      if (_last > 0) _worst = std::max(_worst, (now - _last) / 1'000'000.0 - 2.0);
      _last = now;
    });
  }
  void start() {
    _last = 0;
    _clock.start();
    _timer.start();
  }
  void stop() { _timer.stop(); }
  double worstMs() const { return _worst; }
  void reset() { _worst = 0; }

private:
  QTimer _timer;
  QElapsedTimer _clock;
  qint64 _last = 0;
  double _worst = 0;
};
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  return runBenchmark([rounds] {
    QTemporaryDir dir;
    const QString served = dir.filePath("served.bin");
    const QByteArray sha1 = writeServedFile(served);
    LoopbackHttpServer server;
    server.serve("/model.bin", served);
    server.serve("/cut.bin", served);
    const QString target = dir.filePath("out/ggml-model.bin");
    QDir().mkpath(dir.filePath("out"));
    StallProbe probe;

    // What the machine alone does to the window's thread, for comparison with S.
    probe.start();
    QEventLoop idle;
    QTimer::singleShot(3000, &idle, &QEventLoop::quit);
    idle.exec();
    probe.stop();
    const double idleStall = probe.worstMs();
    probe.reset();

    std::vector<double> curl;
    std::vector<double> ours;
    for (int round = 0; round < rounds; ++round) {
      curl.push_back(secondsOf([&] {
        run("curl", {"--silent", "--fail", "--output", target, server.address().toString() + "model.bin"});
        run("sha1sum", {target});
        run("sync", {target});
      }));
      QFile::remove(target);
      ours.push_back(secondsOf([&] {
        probe.start();
        FileDownload download(DownloadTarget{server.address().resolved(QUrl("model.bin")), target, kBytes, sha1});
        awaitTask(download.run());
        probe.stop();
      }));
      QFile::remove(target);
      std::printf("round %d: curl+sha1sum+sync %.3f s, download %.3f s\n", round + 1, curl.back(), ours.back());
    }

    // Cut half-way: the download goes on from where it stopped by itself.
    server.setFlags(LoopbackHttpServer::cutOnce);
    const qint64 before = server.bytesSent();
    probe.start();
    FileDownload cut(DownloadTarget{server.address().resolved(QUrl("cut.bin")), target, kBytes, sha1});
    awaitTask(cut.run());
    probe.stop();
    const double wasteMb = double(server.bytesSent() - before - kBytes) / 1e6;
    QFile::remove(target);

    std::printf("idle_stall_ms=%.1f (the same probe for 3 s with nothing running)\n", idleStall);
    std::printf("download_vs_curl=%.3f resume_waste_mb=%.3f stall_ms=%.1f\n", best(ours) / best(curl), wasteMb,
                probe.worstMs());
    return 0;
  });
}
