#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test through CTest, with a private audio
# server (virtual speaker and microphone) for the tests that play and record.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh" test
"$top/scripts/build.sh"
audio="$top/build/test-audio-server"
trap '"$top/scripts/test_audio_server.sh" stop "$audio"' EXIT
PULSE_SERVER=$("$top/scripts/test_audio_server.sh" start "$audio")
export PULSE_SERVER
cd "$top/build"
ctest --output-on-failure -j 2 "$@"
