// The SubRip text of a 10-hour transcript, made in memory as the export makes it before the
// file is written: its median time over several runs, and its size.
#include "bench_timing.h"
#include "long_transcript.h"
#include "media/subtitles.h"

#include <cstdio>

int main() {
  return runBenchmark([] {
    const QList<TimedWords> words = longTranscript(10);
    std::vector<double> times;
    qsizetype size = 0;
    for (int run = 0; run < 7; ++run) times.push_back(secondsOf([&] { size = Subtitles::srt(words).size(); }));
    std::sort(times.begin(), times.end());
    std::printf("stretches=%lld srt_bytes=%lld\n", static_cast<long long>(words.size()), static_cast<long long>(size));
    std::printf("export_10h_ms=%.1f\n", times[times.size() / 2] * 1000);
    return 0;
  });
}
