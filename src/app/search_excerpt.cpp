#include "app/search_excerpt.h"

#include "app/search_words.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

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

// Which typed words a word matches, one bit each (the first 64 typed words count).
std::uint64_t matchesOf(const QString& word, const QStringList& typed) {
  std::uint64_t found = 0;
  for (qsizetype t = 0; t < typed.size() && t < 64; ++t) {
    if (SearchWords::matches(word, typed[t])) found |= std::uint64_t(1) << t;
  }
  return found;
}

// The words read so far, and the place that holds the most distinct typed words, the earliest
// such place first. A place is a matching word and the words after it.
class Places {
public:
  explicit Places(const QStringList& typed) : _typed(typed), _all(int(std::min<qsizetype>(typed.size(), 64))) {}

  void add(const SearchWords::Span& span) {
    _spans.push_back(span);
    _matches.push_back(matchesOf(span.folded, _typed));
    if (_first < 0 && _matches.back()) _first = qsizetype(_spans.size()) - 1;
    const qsizetype complete = qsizetype(_spans.size()) - SearchExcerpt::kPlaceWords;
    if (complete >= 0) _consider(complete);
  }
  // Every typed word is at the best place, or the words after the first match are many, and
  // the words read reach past the best place's excerpt.
  bool enough() const {
    if (_bestCount < _all && (_first < 0 || qsizetype(_spans.size()) - _first < SearchExcerpt::kLookWords)) return false;
    const SearchWords::Span& last = _spans.back();
    return last.start + last.length - _spans[size_t(firstShown())].start > SearchExcerpt::kLength;
  }
  // The places cut short by the end of the text.
  void finish() {
    const qsizetype size = qsizetype(_spans.size());
    for (qsizetype p = std::max<qsizetype>(0, size - SearchExcerpt::kPlaceWords + 1); p < size; ++p) _consider(p);
  }

  qsizetype best() const { return _best; }
  // The first word shown: a few before the best place, or the text's first when the place
  // stands near the start.
  qsizetype firstShown() const {
    const SearchWords::Span& at = _spans[size_t(_best)];
    if (at.start + at.length <= SearchExcerpt::kLength / 2) return 0;
    return std::max<qsizetype>(0, _best - SearchExcerpt::kWordsBefore);
  }
  const std::vector<SearchWords::Span>& spans() const { return _spans; }
  bool matches(qsizetype word) const { return _matches[size_t(word)] != 0; }

private:
  void _consider(qsizetype place) {
    if (!_matches[size_t(place)]) return;
    std::uint64_t seen = 0;
    const size_t end = std::min(_matches.size(), size_t(place + SearchExcerpt::kPlaceWords));
    for (size_t k = size_t(place); k < end; ++k) seen |= _matches[k];
    if (const int count = std::popcount(seen); count > _bestCount) {
      _best = place;
      _bestCount = count;
    }
  }

  const QStringList& _typed;
  const int _all;
  std::vector<SearchWords::Span> _spans;
  std::vector<std::uint64_t> _matches;
  qsizetype _first = -1;  // the first matching word
  qsizetype _best = -1;
  int _bestCount = 0;
};
}  // namespace

SearchExcerpt SearchExcerpt::of(QStringView transcript, const QStringList& typed) {
  if (typed.isEmpty()) return {};
  // A long transcript is read only as far as the excerpt needs.
  Places places(typed);
  SearchWords::forEachWord(transcript, [&places](const SearchWords::Span& span) {
    places.add(span);
    return !places.enough();
  });
  places.finish();
  if (places.best() < 0) return {};
  const std::vector<SearchWords::Span>& spans = places.spans();
  const qsizetype count = qsizetype(spans.size());
  const qsizetype first = places.firstShown();
  const qsizetype from = spans[size_t(first)].start;
  qsizetype last = places.best();
  while (last + 1 < count && spans[size_t(last + 1)].start + spans[size_t(last + 1)].length - from <= kLength) ++last;

  SearchExcerpt excerpt;
  if (first > 0) excerpt.text = kCut;
  for (qsizetype w = first; w <= last; ++w) {
    const SearchWords::Span& span = spans[size_t(w)];
    if (w > first) {
      const qsizetype gapStart = spans[size_t(w - 1)].start + spans[size_t(w - 1)].length;
      excerpt.text += gapOf(transcript.sliced(gapStart, span.start - gapStart));
    }
    if (places.matches(w)) excerpt.marks.append({excerpt.text.size(), span.length});
    excerpt.text += transcript.sliced(span.start, span.length);
  }
  // What closes the last word (a full stop, a comma) stays with it.
  const qsizetype closing = last + 1 < count ? spans[size_t(last + 1)].start : transcript.size();
  for (qsizetype tail = spans[size_t(last)].start + spans[size_t(last)].length;
       tail < closing && !transcript[tail].isSpace(); ++tail) {
    excerpt.text += transcript[tail];
  }
  // Reading stops only past a word the excerpt leaves out, so that word tells of the rest.
  if (last + 1 < count) excerpt.text += kCut;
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
