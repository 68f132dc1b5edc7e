// How long the home list takes to show a library of 2,000 recordings against one of 20,
// and how much more memory it needs at its peak. Each measurement runs in a fresh child
// process of this program, so start-up, caches and peak memory do not leak between them.
//
//   recordings_page_bench [runs]        prints per-run figures, then as its last line
//                                       ratio_2000_to_20=<R> extra_memory_mb=<M>

#include "app/recordings_page.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/motion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Child: builds the page on the folder and waits until its list is on screen.
int showOnce(int argc, char** argv, const QString& folder, int expected) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Motion::setEnabled(false);
  QElapsedTimer clock;
  clock.start();
  RecordingsPage page(folder);
  page.resize(1280, 720);
  page.show();
  while (page.column()->count() != expected || page.column()->builtRows().isEmpty()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  const double milliseconds = clock.nsecsElapsed() / 1e6;
  std::printf("%.3f %ld\n", milliseconds, peakKilobytes());
  std::fflush(stdout);
  std::_Exit(0);  // leave the background length measuring behind
}

bool makeLibrary(const QString& sample, const QString& folder, int count) {
  if (!QDir().mkpath(folder)) return false;
  const QDateTime base = QDateTime::currentDateTime().addDays(-30);
  for (int i = 0; i < count; ++i) {
    const QString path = folder + QStringLiteral("/Recording %1.m4a").arg(i, 4, 10, QLatin1Char('0'));
    if (!QFile::copy(sample, path)) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(base.addSecs(i * 60), QFileDevice::FileModificationTime)) {
      return false;
    }
  }
  return true;
}

struct Run {
  double milliseconds = 0;
  long peakKilobytes = 0;
};

Run runChild(const QString& self, const QString& folder, int count) {
  QProcess child;
  child.start(self, {QStringLiteral("--show"), folder, QString::number(count)});
  child.waitForFinished(-1);
  const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
  if (fields.size() != 2) {
    std::fprintf(stderr, "the child gave no figures: %s\n", child.readAllStandardError().constData());
    std::exit(1);
  }
  return {fields[0].toDouble(), fields[1].toLong()};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--show") {
    return showOnce(argc, argv, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
  }
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
  QTemporaryDir temp;
  const QString sample = temp.path() + QStringLiteral("/sample.m4a");
  const int made = QProcess::execute(QStringLiteral("ffmpeg"),
                                     {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "aac",
                                      "-b:a", "64k", sample});
  const QString small = temp.path() + QStringLiteral("/twenty");
  const QString large = temp.path() + QStringLiteral("/two_thousand");
  if (made != 0 || !makeLibrary(sample, small, 20) || !makeLibrary(sample, large, 2000)) {
    std::fprintf(stderr, "could not make the libraries (is ffmpeg on the PATH?)\n");
    return 1;
  }
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<double> smallTimes, largeTimes;
  long smallPeak = 0, largePeak = 0;
  for (int run = 0; run < runs; ++run) {
    const Run a = runChild(self, small, 20);
    const Run b = runChild(self, large, 2000);
    smallTimes.push_back(a.milliseconds);
    largeTimes.push_back(b.milliseconds);
    smallPeak = std::max(smallPeak, a.peakKilobytes);
    largePeak = std::max(largePeak, b.peakKilobytes);
    std::printf("run %d: 20 recordings %.1f ms (%ld KB peak), 2000 recordings %.1f ms (%ld KB peak)\n", run + 1,
                a.milliseconds, a.peakKilobytes, b.milliseconds, b.peakKilobytes);
  }
  const double ratio = median(largeTimes) / median(smallTimes);
  const double extraMegabytes = std::max(0L, largePeak - smallPeak) / 1024.0;
  std::printf("median time to the shown list: 20 -> %.1f ms, 2000 -> %.1f ms\n", median(smallTimes), median(largeTimes));
  std::printf("ratio_2000_to_20=%.2f extra_memory_mb=%.1f\n", ratio, extraMegabytes);
  return 0;
}
