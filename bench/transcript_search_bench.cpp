// How long the home screen's search takes for one keystroke over a large library: 2,000
// recordings, each with a generated transcript of about ten minutes of speech (about 1,500
// words, with accents and punctuation; the same text on every run). Each keystroke of a few
// typed queries is timed as the page runs it: the query split into folded words and the
// index's filter over the whole list, in the list's order. The same keystrokes are timed
// over a plain scan of the same texts held in memory, already folded (so the scan pays no
// folding per keystroke), with the same rule: each typed word starts a word of the name or
// the transcript. Both must find the same recordings.
//
//   transcript_search_bench [rounds]   each keystroke is timed `rounds` times (default 5)
//
// Last line: search_2000_ms=<median ms per keystroke> search_vs_scan=<that / the scan's>
// export_10h_ms=<median ms of making the SubRip text of a ten-hour transcript in memory, as the
// export makes it before the file is written>

#include "app/search_excerpt.h"
#include "app/search_index.h"
#include "app/search_words.h"
#include "bench_timing.h"
#include "long_transcript.h"
#include "media/subtitles.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace {
constexpr int kRecordings = 2000;
constexpr int kWordsPerTranscript = 1500;  // ten minutes at 150 words a minute
constexpr int kMadeUpWords = 6000;

// SplitMix64: the same numbers on every machine and library, unlike std's distributions.
class Numbers {
public:
  explicit Numbers(std::uint64_t seed) : _state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double unit() { return double(next() >> 11) / double(1ull << 53); }
  int below(int n) { return int(next() % std::uint64_t(n)); }

private:
  std::uint64_t _state;
};

// Real words first (the most often said), then made-up ones from syllables; a few accented.
QStringList vocabulary(Numbers& numbers) {
  QStringList words = QStringLiteral(
      "the and to of a in that it is was I for you he on with as we they be at this have from or one had by "
      "but not what all were when there can an your which their said if do will each about how up out them "
      "then she many some so these would other into has more her two like him see time could no make than "
      "first been its who now people my made over did down only way find use may water long little very "
      "after words called just where most know meeting budget lecture interview café réunion naïve "
      "photosynthesis harbour tides project deadline customer garden Zoë Ångström façade résumé coöperate "
      "don't it's we're they'll")
                          .split(QLatin1Char(' '));
  static const char* const syllables[] = {"ka", "lo", "mi", "ter", "san", "do", "ve", "ri", "pon", "tu", "gel",
                                          "bra", "nis", "cor", "al", "em", "ost", "qui", "fa", "zen", "wu", "dal"};
  const int kinds = int(sizeof syllables / sizeof *syllables);
  while (words.size() < kMadeUpWords) {
    QString word;
    for (int count = 2 + numbers.below(3); count > 0; --count) word += QLatin1String(syllables[numbers.below(kinds)]);
    words << word;
  }
  return words;
}

// Speech-like text: sentences of 6 to 20 words, capitalised, with commas now and then; words
// drawn with a steep bias towards the common ones.
QString transcript(Numbers& numbers, const QStringList& words) {
  QString text;
  int left = kWordsPerTranscript;
  while (left > 0) {
    const int length = std::min(left, 6 + numbers.below(15));
    for (int w = 0; w < length; ++w) {
      const double u = numbers.unit();
      QString word = words.at(int(double(words.size()) * u * u * u));
      if (w == 0) word[0] = word[0].toUpper();
      text += word;
      text += w + 1 == length ? QStringLiteral(". ") : numbers.below(9) == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
    }
    left -= length;
  }
  return text;
}

// Every prefix of the queries, as they are typed one key at a time.
QStringList keystrokes() {
  const QStringList queries{QStringLiteral("budget meeting"), QStringLiteral("cafe reunion"),
                            QStringLiteral("photosynthesis"), QStringLiteral("zoe interview deadline"),
                            QStringLiteral("the harbour tides"), QStringLiteral("kalo")};
  QStringList typed;
  for (const QString& query : queries) {
    for (qsizetype n = 1; n <= query.size(); ++n) typed << query.left(n);
  }
  return typed;
}

// The plain scan: each text folded once, its words joined by spaces with a space in front, so
// " " + a typed word found anywhere is a word that starts with it.
struct FoldedText {
  QString name;
  QString words;
};

QStringList scan(const std::vector<FoldedText>& texts, const QStringList& keys, const QString& query) {
  const QStringList typed = SearchWords::split(query);
  QStringList needles;
  for (const QString& word : typed) needles << QLatin1Char(' ') + word;
  QStringList found;
  for (size_t i = 0; i < texts.size(); ++i) {
    bool all = true;
    for (const QString& needle : needles) {
      if (!texts[i].name.contains(needle) && !texts[i].words.contains(needle)) {
        all = false;
        break;
      }
    }
    if (all) found << keys.at(qsizetype(i));
  }
  return found;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The time to make the SRT text of a ten-hour transcript, without writing it to disk: the
// median of seven makes.
double exportTenHourSrtMs() {
  const QList<TimedWords> words = longTranscript(10);
  std::vector<double> times;
  qsizetype size = 0;
  for (int run = 0; run < 7; ++run) times.push_back(secondsOf([&] { size = Subtitles::srt(words).size(); }) * 1000);
  std::printf("export: stretches=%lld srt_bytes=%lld\n", static_cast<long long>(words.size()),
              static_cast<long long>(size));
  return median(times);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
  return runBenchmark([rounds] {
    Numbers numbers(20261217);
    const QStringList words = vocabulary(numbers);
    QStringList keys;
    QStringList names;
    QStringList texts;
    for (int i = 0; i < kRecordings; ++i) {
      keys << QStringLiteral("/recordings/Recording %1.m4a").arg(i);
      names << (i % 10 == 0 ? QStringLiteral("Interview %1 with Zoë").arg(i) : QStringLiteral("Recording 2026-01-%1 10.%2.00").arg(i % 28 + 1).arg(i % 60));
      texts << transcript(numbers, words);
    }

    // Splitting runs on a worker in the program; putting the words in runs on the window's thread.
    std::vector<QStringList> nameWords;
    std::vector<QStringList> textWords;
    const double splitSeconds = secondsOf([&] {
      for (int i = 0; i < kRecordings; ++i) {
        nameWords.push_back(SearchWords::distinct(names.at(i)));
        textWords.push_back(SearchWords::distinct(texts.at(i)));
      }
    });
    SearchIndex index;
    const double putSeconds = secondsOf([&] {
      for (int i = 0; i < kRecordings; ++i) {
        index.put(keys.at(i), SearchIndex::Part::name, nameWords[size_t(i)]);
        index.put(keys.at(i), SearchIndex::Part::transcript, textWords[size_t(i)]);
      }
    });
    std::vector<FoldedText> folded;
    for (int i = 0; i < kRecordings; ++i) {
      folded.push_back({QLatin1Char(' ') + SearchWords::split(names.at(i)).join(QLatin1Char(' ')),
                        QLatin1Char(' ') + SearchWords::split(texts.at(i)).join(QLatin1Char(' '))});
    }

    const QStringList typed = keystrokes();
    std::vector<double> searchMs;
    std::vector<double> scanMs;
    qsizetype foundTotal = 0;
    for (int round = 0; round < rounds; ++round) {
      for (const QString& query : typed) {
        QStringList byIndex;
        QStringList byScan;
        searchMs.push_back(1e3 * secondsOf([&] { byIndex = index.filter(keys, SearchWords::split(query)); }));
        scanMs.push_back(1e3 * secondsOf([&] { byScan = scan(folded, keys, query); }));
        if (byIndex != byScan) {
          std::fprintf(stderr, "the index and the scan disagree on \"%s\": %lld against %lld\n", qPrintable(query),
                       qlonglong(byIndex.size()), qlonglong(byScan.size()));
          return 1;
        }
        if (round == 0) foundTotal += byIndex.size();
      }
    }
    const double search = median(searchMs);
    const double plain = median(scanMs);
    std::printf("recordings=%d words_each=%d keystrokes=%lld rounds=%d found_per_keystroke=%.0f\n", kRecordings,
                kWordsPerTranscript, qlonglong(typed.size()), rounds, double(foundTotal) / double(typed.size()));
    std::printf("indexing all: split_ms=%.0f (on a worker) put_ms=%.0f (window's thread, %.2f per recording)\n",
                splitSeconds * 1e3, putSeconds * 1e3, putSeconds * 1e3 / kRecordings);
    std::printf("search median %.3f ms (max %.3f), scan median %.3f ms\n", search,
                *std::max_element(searchMs.begin(), searchMs.end()), plain);
    // A found card's line over a ten-hour transcript: a word found early, and words of which one
    // is missing, so the whole text is read.
    const QString tenHours = texts.mid(0, 60).join(QLatin1Char(' '));
    std::vector<double> earlyMs;
    std::vector<double> wholeMs;
    for (int round = 0; round < rounds; ++round) {
      earlyMs.push_back(1e3 * secondsOf([&] { SearchExcerpt::of(tenHours, {QStringLiteral("photo")}); }));
      wholeMs.push_back(1e3 * secondsOf([&] {
        SearchExcerpt::of(tenHours, {QStringLiteral("photo"), QStringLiteral("zzz")});
      }));
    }
    std::printf("excerpt of a ten-hour transcript: %.3f ms found early, %.1f ms read whole\n", median(earlyMs),
                median(wholeMs));
    const double exportMs = exportTenHourSrtMs();
    std::printf("search_2000_ms=%.3f search_vs_scan=%.4f export_10h_ms=%.1f\n", search, search / plain, exportMs);
    return 0;
  });
}
