// The home list with 20 and with 2,000 recordings. Each measurement runs in a fresh child
// process of this program, so start-up, caches and peak memory do not leak between them.
//
//   recordings_page_bench [runs] [--old-lengths]
//
// Figures, medians over the runs:
//   R  time until the list shows, 2,000 over 20 recordings
//   M  the peak memory the 2,000 need beyond the 20, in MB
//   T  the window thread's time for one transcription progress tick, 2,000 over 20
//   L  seconds until all 2,000 lengths are known
//   S  the longest stall of the window thread while a 1 GB take moves in from a tmpfs
// Last line: ratio_2000_to_20=<R> extra_memory_mb=<M> tick_2000_vs_20=<T> lengths_2000_s=<L> move_stall_ms=<S>
// With --old-lengths it also times measuring the 2,000 with one `ffmpeg -i` after another.

#include "app/recordings_library.h"
#include "app/recordings_page.h"
#include "chunked_transcriber/recording_transcripts.h"
#include "support/scripted_transcriber.h"
#include "transcriber/minute_transcriber.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/motion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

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

void waitFor(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// Runs every event that is due now, paints included.
void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

QCoro::Task<std::optional<double>> noLength(QString) { co_return std::nullopt; }

struct Shown {
  std::unique_ptr<RecordingsLibrary> library;
  std::unique_ptr<RecordingsPage> page;
};

Shown showPage(const QString& folder, int expected, RecordingsLibrary::Parts parts) {
  parts.folder = folder;
  Shown shown{std::make_unique<RecordingsLibrary>(parts), nullptr};
  shown.page = std::make_unique<RecordingsPage>(shown.library.get());
  shown.page->resize(1280, 720);
  shown.page->show();
  waitFor([&] { return shown.page->column()->count() == expected && !shown.page->column()->builtRows().isEmpty(); });
  return shown;
}

// Child: time until the list is on screen, and the peak memory.
void showOnce(const QString& folder, int expected) {
  QElapsedTimer clock;
  clock.start();
  Shown shown = showPage(folder, expected, {{}, noLength, nullptr});
  std::printf("%.3f %ld\n", clock.nsecsElapsed() / 1e6, peakKilobytes());
}

// Child: the window thread's time for one progress tick of a recording on screen.
void tickOnce(const QString& folder, int expected) {
  ScriptedTranscriber scripted;
  RecordingTranscripts transcripts(scripted.function());
  Shown shown = showPage(folder, expected, {{}, noLength, &transcripts});
  shown.library->transcribe(shown.library->files().first());
  waitFor([&] { return !scripted.calls().isEmpty(); });
  settle();
  constexpr int kTicks = 300;
  QElapsedTimer clock;
  clock.start();
  for (int percent = 1; percent <= kTicks; ++percent) {
    scripted.last().progress(percent % 100 + 1);
    settle();
  }
  std::printf("%.3f\n", clock.nsecsElapsed() / 1e3 / kTicks);
}

// Child: seconds until every length is known, measured the program's way.
void lengthsOnce(const QString& folder, int expected) {
  QElapsedTimer clock;
  clock.start();
  Shown shown = showPage(folder, expected, {{}, {}, nullptr});
  waitFor([&] {
    return std::all_of(shown.library->files().begin(), shown.library->files().end(),
                       [&](const QString& path) { return shown.library->lengthOf(path).has_value(); });
  });
  std::printf("%.3f\n", clock.nsecsElapsed() / 1e9);
}

// Child: the old way, one `ffmpeg -i` after another.
void oldLengthsOnce(const QString& folder) {
  QElapsedTimer clock;
  clock.start();
  int known = 0;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    bool done = false;
    auto measure = [&](QString path) -> QCoro::Task<> {
      if (co_await MinuteTranscriber::secondsOf(path)) ++known;
      done = true;
    };
    QCoro::Task<> running = measure(folder + QLatin1Char('/') + name);
    waitFor([&] { return done; });
  }
  std::printf("%.3f %d\n", clock.nsecsElapsed() / 1e9, known);
}

// The longest gap between the ticks of a 1 ms timer on the window thread while `busy` is
// not yet done.
double longestGapMs(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.nsecsElapsed(), longest = 0;
  QTimer watch;
  watch.setTimerType(Qt::PreciseTimer);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, now - last);
    last = now;
  });
  watch.start(1);
  waitFor(done);
  return longest / 1e6;
}

// Child: moves a 1 GB take from a tmpfs into the folder while a 1 ms timer watches the
// window thread; prints the longest gap between its ticks, the move's seconds, and the
// longest gap over as long a time with nothing moving (what the machine itself costs).
void moveOnce(const QString& folder, const QString& take) {
  Shown shown = showPage(folder, 20, {{}, noLength, nullptr});
  bool done = false;
  auto move = [&]() -> QCoro::Task<> {
    co_await shown.library->keep(take, QStringLiteral("Moved in"));
    done = true;
  };
  QElapsedTimer clock;
  clock.start();
  QCoro::Task<> moving = move();
  const double stall = longestGapMs([&] { return done; });
  const qint64 took = clock.elapsed();
  QFile::remove(folder + QStringLiteral("/Moved in.m4a"));
  QElapsedTimer idle;
  idle.start();
  const double idleStall = longestGapMs([&] { return idle.elapsed() >= took; });
  std::printf("%.3f %.3f %.3f\n", stall, took / 1e3, idleStall);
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

bool makeTake(const QString& path, qint64 bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray block(1 << 20, 'k');
  for (qint64 written = 0; written < bytes; written += block.size()) {
    if (file.write(block) != block.size()) return false;
  }
  return true;
}

QList<QByteArray> runChild(const QString& self, const QStringList& arguments) {
  QProcess child;
  child.start(self, arguments);
  child.waitForFinished(-1);
  const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
  if (child.exitCode() != 0 || fields.first().isEmpty()) {
    std::fprintf(stderr, "the child gave no figures: %s\n", child.readAllStandardError().constData());
    std::exit(1);
  }
  return fields;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int child(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Motion::setEnabled(false);
  const QByteArray mode = argv[1];
  const QString folder = QString::fromLocal8Bit(argv[2]);
  const int count = QByteArray(argv[3]).toInt();
  if (mode == "--show") showOnce(folder, count);
  if (mode == "--tick") tickOnce(folder, count);
  if (mode == "--lengths") lengthsOnce(folder, count);
  if (mode == "--lengths-the-old-way") oldLengthsOnce(folder);
  if (mode == "--move") moveOnce(folder, QString::fromLocal8Bit(argv[4]));
  std::fflush(stdout);
  std::_Exit(0);  // leave background work behind
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && QByteArray(argv[1]).startsWith("--") && QByteArray(argv[1]) != "--old-lengths") {
    return child(argc, argv);  // one measurement, in a process of its own
  }
  QCoreApplication app(argc, argv);
  int runs = 5;
  bool oldLengths = false;
  for (int i = 1; i < argc; ++i) {
    if (QByteArray(argv[i]) == "--old-lengths") {
      oldLengths = true;
    } else {
      runs = std::max(1, QByteArray(argv[i]).toInt());
    }
  }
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
  QTemporaryDir shm(QStringLiteral("/dev/shm/kelvo-bench-XXXXXX"));
  const QString take = shm.path() + QStringLiteral("/audio_1.m4a");
  const QString self = QCoreApplication::applicationFilePath();
  std::vector<double> smallTimes, largeTimes, smallTicks, largeTicks, lengths, stalls;
  long smallPeak = 0, largePeak = 0;
  for (int run = 0; run < runs; ++run) {
    const QList<QByteArray> a = runChild(self, {"--show", small, "20"});
    const QList<QByteArray> b = runChild(self, {"--show", large, "2000"});
    smallTimes.push_back(a[0].toDouble());
    largeTimes.push_back(b[0].toDouble());
    smallPeak = std::max(smallPeak, a[1].toLong());
    largePeak = std::max(largePeak, b[1].toLong());
    smallTicks.push_back(runChild(self, {"--tick", small, "20"})[0].toDouble());
    largeTicks.push_back(runChild(self, {"--tick", large, "2000"})[0].toDouble());
    lengths.push_back(runChild(self, {"--lengths", large, "2000"})[0].toDouble());
    double stall = -1;
    if (shm.isValid() && makeTake(take, 1LL << 30)) {
      const QList<QByteArray> moved = runChild(self, {"--move", small, "20", take});
      stall = moved[0].toDouble();
      std::printf("run %d: 1 GB moved in %.1f s; the longest gap with nothing moving: %.1f ms\n", run + 1,
                  moved[1].toDouble(), moved[2].toDouble());
    }
    QFile::remove(take);
    stalls.push_back(stall);
    std::printf("run %d: shown 20 %.1f ms (%ld KB), 2000 %.1f ms (%ld KB); tick 20 %.1f us, 2000 %.1f us; "
                "lengths %.2f s; move stall %.1f ms\n",
                run + 1, smallTimes.back(), a[1].toLong(), largeTimes.back(), b[1].toLong(), smallTicks.back(),
                largeTicks.back(), lengths.back(), stall);
    std::fflush(stdout);
  }
  if (oldLengths) {
    const QList<QByteArray> old = runChild(self, {"--lengths-the-old-way", large, "2000"});
    std::printf("the old way (ffmpeg -i, one after another): %.1f s for %d lengths\n", old[0].toDouble(),
                old[1].toInt());
  }
  std::printf("medians: shown 20 %.1f ms, 2000 %.1f ms; tick 20 %.1f us, 2000 %.1f us\n", median(smallTimes),
              median(largeTimes), median(smallTicks), median(largeTicks));
  std::printf("ratio_2000_to_20=%.2f extra_memory_mb=%.1f tick_2000_vs_20=%.2f lengths_2000_s=%.2f move_stall_ms=%.1f\n",
              median(largeTimes) / median(smallTimes), std::max(0L, largePeak - smallPeak) / 1024.0,
              median(largeTicks) / median(smallTicks), median(lengths), median(stalls));
  return 0;
}
