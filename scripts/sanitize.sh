#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (benchmarks left out, whisper.cpp unsanitized) and runs the suite on the
# private audio server, as ./test.sh does. The first report a sanitizer makes ends its test.
#   scripts/sanitize.sh [ctest arguments]
# Not part of CI: the sanitized build is long. Run it after changes to threads, coroutines,
# audio or files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-sanitize"
"$top/scripts/setup.sh" test
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELVO_SANITIZE=address,undefined -DKELVO_BUILD_BENCH=OFF
fi
cmake --build "$build"
audio="$build/test-audio-server"
trap '"$top/scripts/test_audio_server.sh" stop "$audio"' EXIT
PULSE_SERVER=$("$top/scripts/test_audio_server.sh" start "$audio")
export PULSE_SERVER
export ASAN_OPTIONS=halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$build"
ctest --output-on-failure -j 2 "$@"
