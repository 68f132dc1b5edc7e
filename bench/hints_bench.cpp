// How long the hints overlay takes to find and place the hints of a screen, for a screen with
// 10 tooltipped controls and one with 60. The last line is the ratio of the two medians.
#include "ui/hints/hints_view.h"
#include "ui/hints/kelvo_hints.h"
#include "ui/theme/style/callout_look.h"
#include "ui/theme/typography.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRuns = 40;
const QSize kWindow(1280, 720);

// A busy screen: rows of ten buttons spread over the window, each with its own tooltip.
void fill(QWidget* window, int controls) {
  for (int i = 0; i < controls; ++i) {
    auto* button = new QPushButton(QStringLiteral("B%1").arg(i), window);
    button->setToolTip(QStringLiteral("Does the thing number %1 to the recording").arg(i));
    button->setGeometry(20 + (i % 10) * 124, 20 + (i / 10) * 110, 100, 40);
  }
}

double medianMs(int controls) {
  QWidget window;
  window.resize(kWindow);
  fill(&window, controls);
  window.show();
  QCoreApplication::processEvents();
  const QFont callout = CalloutLook::current().font;
  const QFont legend = Typography::font(TextRole::bodyMedium, 600);
  const HintTextMetrics metrics = HintsView::fontMetrics(callout, legend);
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    QElapsedTimer clock;
    clock.start();
    const QList<Hint> hints = KelvoHints::find(&window);
    const HintsLayout layout = hints_layout::layoutAll(hints, HintsArea{QSizeF(kWindow), 0, 0}, callout.pixelSize(),
                                                       legend.pixelSize(), metrics);
    times.push_back(clock.nsecsElapsed() / 1e6);
    if (hints.size() != controls || layout.placed.size() != controls) {
      std::printf("expected %d hints, found %lld\n", controls, static_cast<long long>(hints.size()));
      std::exit(1);
    }
  }
  std::sort(times.begin(), times.end());
  return times.at(times.size() / 2);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const double ten = medianMs(10);
  const double sixty = medianMs(60);
  std::printf("10 controls: median %.3f ms to find and place the hints\n", ten);
  std::printf("60 controls: median %.3f ms to find and place the hints\n", sixty);
  std::printf("layout_60_vs_10=%.2f\n", sixty / ten);
  return 0;
}
