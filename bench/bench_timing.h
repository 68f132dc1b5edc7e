#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

// How long work takes, in seconds.
inline double secondsOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return double(timer.nsecsElapsed()) / 1e9;
}

// Best of several runs: other work on the machine only ever adds time.
inline double best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// A benchmark's whole run: its exit code, or a message and 1 when it threw.
inline int runBenchmark(const std::function<int()>& measure) {
  try {
    return measure();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "failed: %s\n", error.what());
    return 1;
  }
}
