#include "app/search_excerpt.h"

#include "app/search_words.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace {
const QString kCut = QStringLiteral("…");

// The text between two words as one line: white space runs become one space.
QString gapOf(QStringView gap) {
  QString line;
  bool space = false;
  for (QChar c : gap) {
    if (c.isSpace()) {
      space = true;
      continue;
    }
    if (space) line += QLatin1Char(' ');
    space = false;
    line += c;
  }
  if (space) line += QLatin1Char(' ');
  return line;
}

// Which typed words each word matches, one bit each (the first 64 typed words count).
std::vector<std::uint64_t> matchesOf(const QList<SearchWords::Span>& spans, const QStringList& typed) {
  std::vector<std::uint64_t> found(size_t(spans.size()), 0);
  const qsizetype counted = std::min<qsizetype>(typed.size(), 64);
  for (qsizetype w = 0; w < spans.size(); ++w) {
    for (qsizetype t = 0; t < counted; ++t) {
      if (SearchWords::matches(spans[w].folded, typed[t])) found[size_t(w)] |= std::uint64_t(1) << t;
    }
  }
  return found;
}

// The matching word that opens the place holding the most distinct typed words; -1 for none.
qsizetype bestPlace(const std::vector<std::uint64_t>& matches) {
  qsizetype best = -1;
  int bestCount = 0;
  for (size_t w = 0; w < matches.size(); ++w) {
    if (!matches[w]) continue;
    std::uint64_t seen = 0;
    for (size_t k = w; k < matches.size() && k < w + SearchExcerpt::kPlaceWords; ++k) seen |= matches[k];
    if (const int count = std::popcount(seen); count > bestCount) {
      best = qsizetype(w);
      bestCount = count;
    }
  }
  return best;
}
}  // namespace

SearchExcerpt SearchExcerpt::of(QStringView transcript, const QStringList& typed) {
  if (typed.isEmpty()) return {};
  const QList<SearchWords::Span> spans = SearchWords::spans(transcript);
  const std::vector<std::uint64_t> matches = matchesOf(spans, typed);
  const qsizetype place = bestPlace(matches);
  if (place < 0) return {};
  // A match near the start shows the text from its start.
  const bool fromStart = spans[place].start + spans[place].length <= kLength / 2;
  const qsizetype first = fromStart ? 0 : std::max<qsizetype>(0, place - kWordsBefore);
  const qsizetype from = spans[first].start;
  qsizetype last = place;
  while (last + 1 < spans.size() && spans[last + 1].start + spans[last + 1].length - from <= kLength) ++last;

  SearchExcerpt excerpt;
  if (first > 0) excerpt.text = kCut;
  for (qsizetype w = first; w <= last; ++w) {
    if (w > first) {
      const qsizetype gapStart = spans[w - 1].start + spans[w - 1].length;
      excerpt.text += gapOf(transcript.sliced(gapStart, spans[w].start - gapStart));
    }
    if (matches[size_t(w)]) excerpt.marks.append({excerpt.text.size(), spans[w].length});
    excerpt.text += transcript.sliced(spans[w].start, spans[w].length);
  }
  // What closes the last word (a full stop, a comma) stays with it.
  qsizetype tail = spans[last].start + spans[last].length;
  while (tail < transcript.size() && !transcript[tail].isSpace() && (last + 1 == spans.size() || tail < spans[last + 1].start)) {
    excerpt.text += transcript[tail++];
  }
  if (last + 1 < spans.size()) excerpt.text += kCut;
  return excerpt;
}

QString SearchExcerpt::html(const QString& open, const QString& close) const {
  QString out;
  qsizetype at = 0;
  for (const auto& [start, length] : marks) {
    out += text.mid(at, start - at).toHtmlEscaped() + open + text.mid(start, length).toHtmlEscaped() + close;
    at = start + length;
  }
  return out + text.mid(at).toHtmlEscaped();
}
