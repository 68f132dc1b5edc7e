// How long the hints overlay takes to find and place the hints of a screen, for a screen with
// 10 tooltipped controls and one with 60 laid out as densely (the same spacing, so the window grows
// with the count): the last line is the ratio of the two medians, which shows how the search scales
// with the number of controls. A crowded screen also tries smaller text sizes before it gives up on
// some callouts; 60 controls crowded into 1280x720 are timed as well, for the pause a user could see.
#include "ui/hints/hints_view.h"
#include "ui/hints/kelvo_hints.h"
#include "ui/theme/style/callout_look.h"
#include "ui/theme/typography.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 200;

// Where the buttons stand: a grid of cells, one button in each, with its own tooltip.
struct Screen {
  int columns;
  QSize cell;
  QSize window;
};

// Cells roomy enough for every callout to find a place at the first text size.
Screen roomy(int controls) {
  const int columns = controls <= 10 ? 5 : 10;
  const int rows = (controls + columns - 1) / columns;
  const QSize cell(300, 180);
  return {columns, cell, QSize(columns * cell.width() + 40, rows * cell.height() + 120)};
}

// Ten buttons to a row, packed into a laptop-sized window.
Screen crowded() { return {10, QSize(124, 110), QSize(1280, 720)}; }

struct Measured {
  double medianMs;
  qsizetype leftovers;
};

Measured measure(int controls, const Screen& screen) {
  QWidget window;
  window.resize(screen.window);
  for (int i = 0; i < controls; ++i) {
    auto* button = new QPushButton(QStringLiteral("B%1").arg(i), &window);
    button->setToolTip(QStringLiteral("Does the thing number %1 to the recording").arg(i));
    button->setGeometry(20 + (i % screen.columns) * screen.cell.width(),
                        80 + (i / screen.columns) * screen.cell.height(), 100, 40);
  }
  window.show();
  QCoreApplication::processEvents();
  const QFont callout = CalloutLook::current().font;
  const QFont legend = Typography::font(TextRole::bodyMedium, 600);
  const HintTextMetrics metrics = HintsView::fontMetrics(callout, legend);
  std::vector<double> times;
  qsizetype leftovers = 0;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer clock;
    clock.start();
    const QList<Hint> hints = KelvoHints::find(&window);
    const HintsLayout layout = hints_layout::layoutAll(hints, HintsArea{QSizeF(screen.window), 0, 0},
                                                       callout.pixelSize(), legend.pixelSize(), metrics);
    times.push_back(clock.nsecsElapsed() / 1e6);
    leftovers = layout.leftovers().size();
    if (hints.size() != controls || layout.placed.size() != controls) {
      std::printf("expected %d hints, found %lld\n", controls, static_cast<long long>(hints.size()));
      std::exit(1);
    }
  }
  std::sort(times.begin(), times.end());
  return {times.at(times.size() / 2), leftovers};
}
}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const Measured ten = measure(10, roomy(10));
  const Measured sixty = measure(60, roomy(60));
  const Measured packed = measure(60, crowded());
  std::printf("10 controls: median %.3f ms to find and place the hints (%lld in the legend)\n", ten.medianMs,
              static_cast<long long>(ten.leftovers));
  std::printf("60 controls, as densely: median %.3f ms (%lld in the legend)\n", sixty.medianMs,
              static_cast<long long>(sixty.leftovers));
  std::printf("60 controls crowded into 1280x720: median %.3f ms (%lld in the legend)\n", packed.medianMs,
              static_cast<long long>(packed.leftovers));
  std::printf("layout_60_vs_10=%.2f\n", sixty.medianMs / ten.medianMs);
  return 0;
}
