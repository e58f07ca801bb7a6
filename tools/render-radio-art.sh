#!/bin/sh
# Renders the radio's icons and its video poster from tools/radio-art/
# (rsvg-convert and ImageMagick), reproducibly.
set -eu
cd "$(dirname "$0")"
art=radio-art
out=../app/radio
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Maskable and touch icons: full-bleed square, motif inside the safe zone.
sed -e 's/rx="112"/rx="0"/' \
    -e 's|<g id="motif">|<g id="motif" transform="translate(256 256) scale(.78) translate(-256 -256)">|' \
    "$art/icon.svg" > "$tmp/square.svg"

rsvg-convert -w 192 -h 192 "$art/icon.svg" -o "$out/icon-192.png"
rsvg-convert -w 512 -h 512 "$art/icon.svg" -o "$out/icon-512.png"
rsvg-convert -w 512 -h 512 "$tmp/square.svg" -o "$out/icon-maskable-512.png"
rsvg-convert -w 180 -h 180 "$tmp/square.svg" -o "$out/apple-touch-icon.png"
rsvg-convert -w 1280 -h 720 "$art/tv-poster.svg" -o "$tmp/poster.png"
convert "$tmp/poster.png" -colors 64 "$out/tv-poster.png"

for f in icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png tv-poster.png; do
  convert "$out/$f" -define png:exclude-chunks=date,time -strip "$out/$f"
done
