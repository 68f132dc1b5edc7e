#!/usr/bin/env bash
# Builds the WAV reader's fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs it for the given number of seconds.
#   scripts/fuzz.sh [seconds, default 60]
# Inputs it finds worth keeping go to build-fuzz/corpus; a crash is saved as build-fuzz/crash-*.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build="$top/build-fuzz"
if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: clang++ is needed (Debian: clang and libclang-rt-dev)" >&2
  exit 1
fi
if [ ! -f "$build/build.ninja" ]; then
  CXX=clang++ cmake -S "$top/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build"
mkdir -p "$build/corpus"
cd "$build"
exec ./wav_envelope_fuzz -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
  "$build/corpus" "$top/fuzz/corpus"
