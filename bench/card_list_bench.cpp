// How much processor time a frame of a card list takes to paint while the list scrolls and a progress bar
// inside one card moves, and while only the progress bar moves. The list holds recording-like
// cards (bevel, ripple surface, two lines of text) and fold cards (badge, arrow), as the home
// and settings screens do. Every frame changes the list, then paints what became dirty
// through Qt's own repaint path, offscreen.
//
//   card_list_bench [frames]    prints the median and mean processor time per frame of both
//                               cases, and how many frames painted the progress bar

#include "ui/kit/kelvo_card.h"
#include "ui/kit/kelvo_fold_card.h"
#include "ui/kit/kelvo_folds.h"
#include "ui/kit/kelvo_progress_bar.h"
#include "ui/kit/motion.h"
#include "platform/preferences.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {
constexpr int kCards = 40;
constexpr int kScrollStep = 6;
// The list moves up and down within this span, so the card with the progress bar stays in view.
constexpr int kScrollSpan = 90;

QWidget* recordingCard(int index, KelvoProgressBar** progress, QLabel** title) {
  auto* body = new QWidget();
  auto* column = new QVBoxLayout(body);
  auto* name = new QLabel(QStringLiteral("Recording 2024-05-%1 10.15.00").arg(index % 28 + 1));
  if (title) *title = name;
  column->addWidget(name);
  column->addWidget(new QLabel(QStringLiteral("3:2%1 · 2.%1 MB").arg(index % 10)));
  if (progress) {
    *progress = new KelvoProgressBar();
    column->addWidget(*progress);
  }
  return new KelvoCard(body);
}

// The processor time this thread spent, so that other work on the machine counts less.
double cpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Figures {
  double median = 0;
  double mean = 0;
};

Figures figuresOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], std::accumulate(times.begin(), times.end(), 0.0) / double(times.size())};
}

// Counts the paints of one widget, to show that every frame really painted.
class PaintCounter : public QObject {
public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Paints whatever the last change made dirty, now.
void paintNow(QWidget* window) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
  QCoreApplication::processEvents();
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Motion::setEnabled(false);
  const int frames = argc > 1 ? std::max(10, QByteArray(argv[1]).toInt()) : 600;

  QTemporaryDir home;
  Preferences preferences(home.filePath(QStringLiteral("preferences.json")));
  KelvoFolds folds(preferences);

  QScrollArea window;
  auto* list = new QWidget();
  auto* column = new QVBoxLayout(list);
  KelvoProgressBar* progress = nullptr;
  QLabel* title = nullptr;
  for (int i = 0; i < kCards; ++i) {
    if (i % 5 == 4) {
      column->addWidget(new KelvoFoldCard(folds, QStringLiteral("bench.%1").arg(i), QStringLiteral("tune"),
                                          QStringLiteral("Settings %1").arg(i), new QLabel(QStringLiteral("body")),
                                          QStringLiteral("Summary")));
    } else {
      column->addWidget(recordingCard(i, i == 1 ? &progress : nullptr, i == 1 ? &title : nullptr));
    }
  }
  window.setWidget(list);
  window.setWidgetResizable(true);
  window.resize(480, 720);
  window.show();
  paintNow(&window);

  // The bar must paint every frame; its card's title has no reason to.
  PaintCounter counter, titleCounter;
  progress->installEventFilter(&counter);
  title->installEventFilter(&titleCounter);
  QScrollBar* bar = window.verticalScrollBar();
  std::vector<double> scrolling, progressOnly;
  for (int frame = 0; frame < frames; ++frame) {
    const double start = cpuMilliseconds();
    const int span = std::min(bar->maximum(), kScrollSpan);
    const int travel = (frame * kScrollStep) % (2 * span);
    bar->setValue(travel <= span ? travel : 2 * span - travel);
    progress->setValue(double(frame % 100) / 100);
    paintNow(&window);
    scrolling.push_back(cpuMilliseconds() - start);
  }
  const int scrollingPaints = counter.paints;
  bar->setValue(0);
  paintNow(&window);
  counter.paints = 0;
  titleCounter.paints = 0;
  for (int frame = 0; frame < frames; ++frame) {
    const double start = cpuMilliseconds();
    progress->setValue(double(frame % 100) / 100);
    paintNow(&window);
    progressOnly.push_back(cpuMilliseconds() - start);
  }
  const Figures a = figuresOf(scrolling);
  const Figures b = figuresOf(progressOnly);
  std::printf("scrolling with the progress bar moving: median %.3f ms, mean %.3f ms per frame\n", a.median, a.mean);
  std::printf("progress bar moving, list still: median %.3f ms, mean %.3f ms per frame\n", b.median, b.mean);
  std::printf("the progress bar painted in %d and %d of %d frames\n", scrollingPaints, counter.paints, frames);
  std::printf("while the list stood still, the title beside it painted in %d of %d frames\n", titleCounter.paints,
              frames);
  return 0;
}
