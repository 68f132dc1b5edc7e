#include "audio_editor/carried_words.h"

#include <algorithm>
#include <cmath>
#include <limits>

using std::chrono::microseconds;

namespace {
// How much of a word's edge a step may take while the word still goes along whole: whisper's
// bounds of a sentence lie in the pauses around it, so a selection that clips them by a few
// milliseconds has cut no word (and what is left of it would be too short to write down).
constexpr double kSlackMs = double(kShortestToWriteMs);

struct Span {
  double start;
  double end;
};

double msOf(microseconds time) { return double(time.count()) / 1000.0; }

// Where each word lies in the recording; one without a time, between its timed neighbours.
QList<Span> spansOf(const QList<TimedWords>& words) {
  QList<Span> spans;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (words.at(i).timed()) {
      spans.append({msOf(words.at(i).start()), msOf(words.at(i).end())});
      continue;
    }
    double before = 0, after = std::numeric_limits<double>::infinity();
    for (qsizetype j = i - 1; j >= 0; --j)
      if (words.at(j).timed()) {
        before = msOf(words.at(j).end());
        break;
      }
    for (qsizetype j = i + 1; j < words.size(); ++j)
      if (words.at(j).timed()) {
        after = msOf(words.at(j).start());
        break;
      }
    spans.append({before, std::max(before, after)});
  }
  return spans;
}

// The stretches of 0 … length that no stretch of the map covers, together with the holes.
QList<SoundRange> unknownStretches(const SoundTimeMap& map, QList<Span> holes) {
  double covered = 0;
  for (const SoundTimeMap::Stretch& stretch : map.stretches()) {
    if (stretch.atMs > covered) holes.append({covered, stretch.atMs});
    covered = std::max(covered, stretch.endMs());
  }
  if (covered < double(map.lengthMs())) holes.append({covered, double(map.lengthMs())});
  std::sort(holes.begin(), holes.end(), [](const Span& a, const Span& b) { return a.start < b.start; });

  QList<SoundRange> merged;
  for (const Span& hole : holes) {
    const SoundRange range{std::max<qint64>(qint64(std::floor(hole.start)), 0),
                           std::min<qint64>(qint64(std::ceil(hole.end)), map.lengthMs())};
    if (range.span() <= 0) continue;
    if (!merged.isEmpty() && range.start <= merged.last().end)
      merged.last().end = std::max(merged.last().end, range.end);
    else
      merged.append(range);
  }
  merged.removeIf([](const SoundRange& range) { return range.span() < kShortestToWriteMs; });
  return merged;
}
}  // namespace

CarriedWords carryWords(const SoundTimeMap& map, const QList<TimedWords>& words) {
  CarriedWords carried;
  QList<Span> holes;
  const QList<Span> spans = spansOf(words);
  for (qsizetype i = 0; i < words.size(); ++i) {
    const Span word = spans.at(i);
    for (const SoundTimeMap::Stretch& stretch : map.stretches()) {
      if (!stretch.fromMs) continue;
      const double from = *stretch.fromMs, to = stretch.recordingAt(stretch.endMs());
      const auto here = [&](double recordingMs) { return stretch.atMs + (recordingMs - from) * stretch.scale; };
      const double kept = std::min(word.end, to) - std::max(word.start, from);
      const bool nearlyWhole = word.start >= from - kSlackMs && word.end <= to + kSlackMs &&
                               kept * 2 >= word.end - word.start;
      if (words.at(i).timed() && nearlyWhole) {
        const double start = here(std::clamp(word.start, from, to)), end = here(std::clamp(word.end, from, to));
        carried.words.append(TimedWords(microseconds(std::llround(start * 1000)), microseconds(std::llround(end * 1000)),
                                        words.at(i).text()));
        break;
      }
      // Cut through, or not known where: its kept part is heard again.
      if (word.end > from && word.start < to)
        holes.append({here(std::max(word.start, from)), here(std::min(word.end, to))});
    }
  }
  std::stable_sort(carried.words.begin(), carried.words.end(),
                   [](const TimedWords& a, const TimedWords& b) { return a.start() < b.start(); });
  carried.toWriteDown = unknownStretches(map, holes);
  return carried;
}
