#!/bin/sh
# Renders the app's raster icons from app/icon.svg (rsvg-convert and
# ImageMagick). The maskable and touch icons are full-bleed squares with the
# motif shrunk into the safe zone, since the platform applies its own mask.
set -eu
cd "$(dirname "$0")/../app"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

sed -e 's/rx="112"/rx="0"/' \
    -e 's|<g id="motif">|<g id="motif" transform="translate(256 256) scale(.78) translate(-256 -256)">|' \
    icon.svg > "$tmp/square.svg"

rsvg-convert -w 192 -h 192 icon.svg -o pwa-192x192.png
rsvg-convert -w 512 -h 512 icon.svg -o pwa-512x512.png
rsvg-convert -w 512 -h 512 "$tmp/square.svg" -o pwa-maskable-512x512.png
rsvg-convert -w 180 -h 180 "$tmp/square.svg" -o apple-touch-icon.png
for s in 16 32 48; do rsvg-convert -w $s -h $s icon.svg -o "$tmp/fav-$s.png"; done
convert "$tmp/fav-16.png" "$tmp/fav-32.png" "$tmp/fav-48.png" favicon.ico

# Deterministic PNGs: drop the time stamps ImageMagick or rsvg may write.
for f in pwa-192x192.png pwa-512x512.png pwa-maskable-512x512.png apple-touch-icon.png; do
  convert "$f" -define png:exclude-chunks=date,time -strip "$f"
done
