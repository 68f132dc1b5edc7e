/*
 * Picks the spacing of labels and small ticks for a time ruler from a fixed ladder of round steps,
 * writes label texts, and lists the marks in a window. marks calls stepsFor with the window's span
 * and width, walks multiples of the tick step (or the label step when there are no ticks) from the
 * window's start, and writes text only at multiples of the label step. The label step also sets
 * how many decimals label writes.
 */
#include "audio_editor/ruler_marks.h"

#include <array>
#include <cmath>

namespace RulerMarks {

namespace {
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
// Ascending, so the first step that meets a pixel gap is the smallest one that does.
constexpr std::array<qint64, 22> kRoundSteps{
    10,           20,          50,          100,         200,         500,         kSecond,     2 * kSecond,
    5 * kSecond,  10 * kSecond, 15 * kSecond, 30 * kSecond, kMinute,    2 * kMinute,  5 * kMinute,  10 * kMinute,
    15 * kMinute, 30 * kMinute, kHour,       2 * kHour,   5 * kHour,   10 * kHour,
};

constexpr qint64 kMostParts = 10;

QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
}  // namespace

Steps stepsFor(qint64 spanMs, double width, double labelGap, double tickGap) {
  // An empty or zero-width window gives both steps 0, which marks takes as nothing to draw.
  if (spanMs <= 0 || width <= 0) return {};
  const double pixelsPerMs = width / double(spanMs);
  Steps steps{0, 0};
  for (const qint64 step : kRoundSteps) {
    // Example: 10,000 ms across 1,000 px is 0.1 px/ms; with labelGap 60, 500 ms gives only 50 px,
    // and 1 s gives 100 px, so the label step is 1,000.
    if (double(step) * pixelsPerMs >= labelGap) {
      steps.label = step;
      break;
    }
  }
  // Longer than the round steps reach: their largest, doubled until the labels have room.
  if (steps.label == 0) {
    steps.label = kRoundSteps.back();
    while (double(steps.label) * pixelsPerMs < labelGap) steps.label *= 2;
  }
  // At most ten parts to a step, so the small ticks can be counted by eye.
  for (const qint64 step : kRoundSteps) {
    if (step >= steps.label) break;
    // A tick step must be below the label step, split it evenly into at most ten parts, and leave
    // tickGap. With label 1,000 at 0.1 px/ms and tickGap 8, steps 10, 20 and 50 give too many
    // parts, and 100 gives ten parts 10 px apart, so it wins.
    if (step * kMostParts >= steps.label && steps.label % step == 0 && double(step) * pixelsPerMs >= tickGap) {
      steps.tick = step;
      break;
    }
  }
  return steps;
}

QString label(qint64 ms, qint64 labelStepMs) {
  const qint64 hours = ms / kHour;
  // Minutes and seconds wrap at 60 but hours do not, so 3,725,000 ms is written 1:02:05.
  const qint64 minutes = ms / kMinute % 60;
  const qint64 seconds = ms / kSecond % 60;
  QString text = hours > 0 ? QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) : QString::number(minutes);
  text += QLatin1Char(':') + twoDigits(seconds);
  const qint64 below = ms % kSecond;
  // The step, not the time, picks the decimals, and they are truncated. A 500 ms step writes 1,500
  // ms as 0:01.5; a 50 ms step writes 250 ms as 0:00.25.
  if (labelStepMs % kSecond == 0) return text;
  if (labelStepMs % 100 == 0) return text + QLatin1Char('.') + QString::number(below / 100);
  return text + QLatin1Char('.') + twoDigits(below / 10);
}

std::vector<Mark> marks(SoundRange window, double width, double labelGap, double tickGap) {
  const Steps steps = stepsFor(window.span(), width, labelGap, tickGap);
  std::vector<Mark> found;
  if (steps.label <= 0) return found;
  const qint64 every = steps.tick > 0 ? steps.tick : steps.label;
  const double pixelsPerMs = width / double(window.span());
  // The first multiple of the step at or after the window's start.
  for (qint64 ms = (window.start + every - 1) / every * every; ms <= window.end; ms += every) {
    // The tick step divides the label step, so every label time is also reached by this walk.
    const bool labelled = ms % steps.label == 0;
    // x counts from the window's left edge.
    found.push_back({ms, double(ms - window.start) * pixelsPerMs, labelled ? label(ms, steps.label) : QString()});
  }
  return found;
}

}  // namespace RulerMarks
