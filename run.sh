#!/usr/bin/env bash
# Sets up what is missing, builds, and starts Kelvo Suite Sound Recorder.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup.sh" run
"$top/scripts/build.sh"
program="$top/build/src/host/kelvo_suite_sound_recorder"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to open the window on."
  echo "Start it on a virtual display instead:"
  echo "  apt-get install xvfb xauth && xvfb-run -a -s '-screen 0 1920x1080x24' $program"
  exit 1
fi
exec "$program" "$@"
