#!/usr/bin/env bash
# Renders the scalable icon into the Windows icon (resource 101): one 256 x 256 image, stored
# as PNG inside the .ico. Run by hand after changing the SVG (needs rsvg-convert, Debian:
# librsvg2-bin); the result is committed, so builds never need the renderer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
svg="$here/kelvo_suite_sound_recorder.svg"
ico="$here/../../src/host/windows/resources/kelvo_suite_sound_recorder.ico"
png=$(mktemp)
trap 'rm -f "$png"' EXIT
rsvg-convert --width 256 --height 256 "$svg" --output "$png"
size=$(stat -c %s "$png")
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
{
  # Header: reserved, type 1 (icon), one image.
  printf '\x00\x00\x01\x00\x01\x00'
  # Directory entry: 0 x 0 means 256 x 256; no palette; one plane; 32 bits; size; offset 22.
  printf '\x00\x00\x00\x00\x01\x00\x20\x00'
  le32 "$size"
  le32 22
  cat "$png"
} > "$ico"
echo "Wrote $ico"
