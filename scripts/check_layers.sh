#!/usr/bin/env bash
# Layers point down: a file under src/<folder>/ may include headers of its own folder and of
# lower folders only. Fails naming every include that points up (file:line, from → to).
# Checks directions only. Usage: scripts/check_layers.sh [project root]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

# Lowest first.
layers="base platform ffmpeg ui media audio_editor device_transcriber transcriber chunked_transcriber sound_recorder app host"

# Upward includes let through on purpose, one a line: "<file> <included header>  # why".
# Move the shared piece down instead wherever that works.
allowed='
'

[[ -d src ]] || { echo "check_layers: no src/ folder in $root" >&2; exit 2; }

# A folder missing from the order cannot be checked; name it rather than pass it by.
status=0
for dir in src/*/; do
  folder=$(basename "$dir")
  case " $layers " in
    *" $folder "*) ;;
    *) echo "src/$folder: folder not in the layer order of $0" >&2; status=1 ;;
  esac
done

grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.mm' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][A-Za-z0-9_]+/' src \
  | awk -v layers="$layers" -v allowed="$allowed" '
      BEGIN {
        n = split(layers, order, " ")
        for (i = 1; i <= n; i++) rank[order[i]] = i
        m = split(allowed, lines, "\n")
        for (i = 1; i <= m; i++) {
          sub(/[[:space:]]*#.*/, "", lines[i])
          if (split(lines[i], pair, /[[:space:]]+/) == 2) ok[pair[1] " " pair[2]] = 1
        }
        bad = 0
      }
      {
        # path:line:text
        first = index($0, ":"); file = substr($0, 1, first - 1)
        rest = substr($0, first + 1); second = index(rest, ":")
        line = substr(rest, 1, second - 1); text = substr(rest, second + 1)
        split(file, parts, "/"); from = parts[2]
        match(text, /["<][A-Za-z0-9_]+\/[^">]*/)
        header = substr(text, RSTART + 1, RLENGTH - 1)
        split(header, hparts, "/"); to = hparts[1]
        if (!(from in rank) || !(to in rank) || rank[to] <= rank[from]) next
        if ((file " " header) in ok) next
        printf "%s:%s: %s -> %s (%s)\n", file, line, from, to, header
        bad++
      }
      END {
        if (bad) {
          printf "%d include(s) point up; layers, lowest first: %s\n", bad, layers
          exit 1
        }
      }' || status=1

exit $status
