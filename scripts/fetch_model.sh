#!/usr/bin/env bash
# Fetches the default speech model, whisper.cpp's ggml "base" model, for the build to carry
# among the program's assets, and checks it against the size and SHA-1 pinned in
# src/transcriber/speech_models.txt (KELVO_SPEECH_MODELS may name another table, as for the
# program). Offline it says in one line how to get the model and goes on within seconds: the
# build and the tests never need it. A present, matching file is never fetched again; a file
# of the user's own at that name is left as it is.
# Usage: scripts/fetch_model.sh [destination, default assets/models/ggml-base.bin]
set -uo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
table=${KELVO_SPEECH_MODELS:-$top/src/transcriber/speech_models.txt}
target=${1:-$top/assets/models/ggml-base.bin}
name=base
later="the program downloads it when you click \"Get the transcriber ready\" in Settings, or see \"The speech model\" in README.md"

say() { echo "Speech model: $*"; }

address=$(awk '$1 == "address" { print $2; exit }' "$table" 2>/dev/null)
pinned=$(awk -v n="$name" '$1 == "model" && $2 == n { print $3, tolower($4); exit }' "$table" 2>/dev/null)
read -r bytes sha1 <<<"$pinned"
if [ -z "$address" ] || [ -z "${bytes:-}" ] || [ -z "${sha1:-}" ]; then
  say "not fetched ($table pins no $name model); $later."
  exit 0
fi
case $address in */) ;; *) address=$address/ ;; esac
url="${address}ggml-$name.bin"

sha1_of() { sha1sum "$1" | cut -d' ' -f1; }

# What the build already takes stays: the published file, or a model of the user's own.
if [ -f "$target" ]; then
  [ "$(sha1_of "$target")" = "$sha1" ] || say "$target is not whisper.cpp's published $name model; it is kept as it is."
  exit 0
fi
if [ -f "$(dirname "$target")/ggml-base-q5_1.bin" ]; then exit 0; fi

# Plain http only to this computer itself (a test's server); https everywhere else.
case $url in
  http://127.*|http://localhost[:/]*|http://\[::1\]*) protocols='=http,https' ;;
  *) protocols='=https' ;;
esac

mkdir -p "$(dirname "$target")" || { say "not fetched (cannot make $(dirname "$target")); $later."; exit 0; }
part="$target.part"
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
# One line whatever happens: what is fetched, then how it went.
printf 'Speech model: fetching ggml-%s.bin (%s MB) from %s… ' "$name" "$((bytes / 1000000))" "$address"
# Short connect timeout: an offline machine is never held up. A cut download goes on from its
# ".part" the next time.
if ! curl --fail --location --proto "$protocols" --proto-redir '=https' --connect-timeout 5 \
  --speed-limit 10000 --speed-time 30 --continue-at - --silent --show-error --output "$part" "$url" 2>"$errors"; then
  reason=$(grep -v '^\s*$' "$errors" | tail -n 1)
  # A server that will not go on where the last try stopped: start afresh next time.
  grep -q 'range' "$errors" && rm -f "$part"
  echo "not fetched (${reason:-no answer from $address}); $later."
  exit 0
fi
if [ "$(stat -c %s "$part")" != "$bytes" ] || [ "$(sha1_of "$part")" != "$sha1" ]; then
  rm -f "$part"
  echo "what arrived does not match the checksum pinned for it, so it was thrown away; $later."
  exit 0
fi
mv -f "$part" "$target"
echo "done: $target, which the build carries."
