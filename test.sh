#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test through CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh" test
"$top/scripts/build.sh"
cd "$top/build"
ctest --output-on-failure -j 2 "$@"
