#!/usr/bin/env bash
# scripts/check_layers.sh on small trees: upward includes fail, each named with file:line and
# both folders; includes of the same folder, lower folders and outside headers pass.
# Usage: check_layers_test.sh <path of check_layers.sh>
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the check on the tree; sets out and rc.
run() { out=$("$check" "$tree" 2>&1); rc=$?; }

mkdir -p "$tree"/src/{base,ffmpeg,audio_editor,app}
printf '#pragma once\n' >"$tree/src/audio_editor/sound_effects.h"
printf '#pragma once\n' >"$tree/src/app/rules.h"
cat >"$tree/src/ffmpeg/arguments.cpp" <<'CPP'
#include "ffmpeg/arguments.h"
#include "base/on_worker.h"
#include <QString>
#include <libavformat/avformat.h>
CPP
cat >"$tree/src/audio_editor/page.h" <<'CPP'
#pragma once
#include "ui/kit/button.h"
// #include "app/rules.h" in a comment is no include
CPP

run
[[ $rc == 0 && -z $out ]] || fail "a clean tree should pass quietly (rc $rc): $out"

# Plant two upward includes, in both spellings.
printf '#include "audio_editor/sound_effects.h"\n' >>"$tree/src/ffmpeg/arguments.cpp"
printf '#  include <app/rules.h>\n' >>"$tree/src/audio_editor/page.h"
run
[[ $rc != 0 ]] || fail "upward includes should fail the check"
grep -qxF 'src/ffmpeg/arguments.cpp:5: ffmpeg -> audio_editor (audio_editor/sound_effects.h)' <<<"$out" ||
  fail "the quoted upward include is not named: $out"
grep -qxF 'src/audio_editor/page.h:4: audio_editor -> app (app/rules.h)' <<<"$out" ||
  fail "the angled upward include is not named: $out"
[[ $(grep -c ' -> ' <<<"$out") == 2 ]] || fail "only the two upward includes should be named: $out"

# A folder the order does not know cannot be checked, so it fails too.
sed -i '$d' "$tree/src/ffmpeg/arguments.cpp" "$tree/src/audio_editor/page.h"
mkdir "$tree/src/gadgets"
run
[[ $rc != 0 && $out == *"src/gadgets"* ]] || fail "a folder outside the order should fail, named (rc $rc): $out"

((failures == 0)) && echo "check_layers: all cases pass"
exit $((failures > 0))
