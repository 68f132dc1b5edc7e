#include "media/edited_words.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {
// Beyond this many changed words the edit is a rewrite: the words between the unchanged
// start and end lose their times rather than the diff taking time and memory.
constexpr qsizetype kMostChanges = 2000;

QStringList wordsOf(const QString& text) {
  const QString simple = text.simplified();
  return simple.isEmpty() ? QStringList() : simple.split(QLatin1Char(' '));
}

// For each word of `b`, the index of the same word of `a` in a shortest edit script from
// `a` to `b` (Myers' diff), or -1 for a word that was added. Words before `from` and after
// `a.size() - tail` / `b.size() - tail` are taken as equal already.
std::vector<qsizetype> matchesOf(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<qsizetype> matchOf(b.size(), -1);
  qsizetype head = 0;
  while (head < qsizetype(a.size()) && head < qsizetype(b.size()) && a[head] == b[head]) {
    matchOf[head] = head;
    ++head;
  }
  qsizetype tail = 0;
  while (tail < qsizetype(a.size()) - head && tail < qsizetype(b.size()) - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    matchOf[b.size() - 1 - tail] = qsizetype(a.size()) - 1 - tail;
    ++tail;
  }
  const qsizetype n = qsizetype(a.size()) - head - tail;
  const qsizetype m = qsizetype(b.size()) - head - tail;
  if (n == 0 || m == 0) return matchOf;
  const qsizetype most = std::min(n + m, kMostChanges);
  const qsizetype offset = most + 1;
  std::vector<qsizetype> v(2 * most + 3, 0);
  // v before each round, kept from k = -d-1 to d+1, to walk back.
  std::vector<std::vector<qsizetype>> trace;
  const auto same = [&](qsizetype x, qsizetype y) { return a[head + x] == b[head + y]; };
  qsizetype rounds = -1;
  for (qsizetype d = 0; d <= most && rounds < 0; ++d) {
    trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
    for (qsizetype k = -d; k <= d; k += 2) {
      qsizetype x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                   : v[offset + k - 1] + 1;
      qsizetype y = x - k;
      while (x < n && y < m && same(x, y)) ++x, ++y;
      v[offset + k] = x;
      if (x >= n && y >= m) {
        rounds = d;
        break;
      }
    }
  }
  if (rounds < 0) return matchOf;  // too many changes: the middle keeps nothing
  qsizetype x = n;
  qsizetype y = m;
  for (qsizetype d = rounds; d >= 0; --d) {
    const std::vector<qsizetype>& before = trace[d];
    const auto at = [&](qsizetype k) { return before[k + d + 1]; };
    const qsizetype k = x - y;
    const qsizetype previousK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
    const qsizetype previousX = d == 0 ? 0 : at(previousK);
    const qsizetype previousY = d == 0 ? 0 : previousX - previousK;
    while (x > previousX && y > previousY) {
      --x, --y;
      matchOf[head + y] = head + x;
    }
    x = previousX;
    y = previousY;
  }
  return matchOf;
}
}  // namespace

QList<TimedWords> EditedWords::keepTimes(const QList<TimedWords>& before, const QString& edited) {
  // Words as numbers, so the diff compares integers.
  QHash<QString, int> ids;
  const auto idOf = [&ids](const QString& word) { return *ids.insert(word, ids.value(word, int(ids.size()))); };
  std::vector<int> oldWords;
  std::vector<qsizetype> stretchOf;
  std::vector<qsizetype> firstOf(before.size() + 1, 0);
  for (qsizetype s = 0; s < before.size(); ++s) {
    firstOf[s] = qsizetype(oldWords.size());
    for (const QString& word : wordsOf(before[s].text())) {
      oldWords.push_back(idOf(word));
      stretchOf.push_back(s);
    }
  }
  firstOf[before.size()] = qsizetype(oldWords.size());
  const QStringList newTexts = wordsOf(edited);
  std::vector<int> newWords;
  newWords.reserve(newTexts.size());
  for (const QString& word : newTexts) newWords.push_back(idOf(word));
  const std::vector<qsizetype> matchOf = matchesOf(oldWords, newWords);

  QList<TimedWords> after;
  QStringList loose;
  const auto flush = [&] {
    if (!loose.isEmpty()) after.append(TimedWords::untimed(loose.join(QLatin1Char(' '))));
    loose.clear();
  };
  for (qsizetype j = 0; j < qsizetype(newWords.size());) {
    const qsizetype old = matchOf[j];
    if (old >= 0) {
      const qsizetype s = stretchOf[old];
      const qsizetype length = firstOf[s + 1] - firstOf[s];
      // Kept when this is the stretch's first word and all of it follows unchanged.
      bool whole = old == firstOf[s] && j + length <= qsizetype(newWords.size());
      for (qsizetype i = 1; whole && i < length; ++i) whole = matchOf[j + i] == old + i;
      if (whole) {
        flush();
        after.append(before[s]);
        j += length;
        continue;
      }
    }
    loose.append(newTexts[j]);
    ++j;
  }
  flush();
  return after;
}
