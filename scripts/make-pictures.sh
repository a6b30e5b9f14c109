#!/usr/bin/env bash
# Makes the README's pictures and the application icons with tessarine-replay, from the frames
# the real program draws. Usage: scripts/make-pictures.sh [BUILD-DIR]   (default build/release)
# Writes docs/frame.png and docs/spin.png (an animated PNG) with the tool alone, and
# data/icons/hicolor/*/apps/tessarine.png and the Windows icon data/icons/tessarine.ico, which
# ImageMagick crops and scales.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
replay=$build/tools/tessarine-replay
[ -x "$replay" ] || { echo "build first: $replay is missing" >&2; exit 1; }
command -v convert >/dev/null || { echo "needs ImageMagick's convert" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A still frame: the start-up spin, a few ticks in. Then the spin: twenty ticks make one whole
# turn at the start-up rate, so the animation of the ticks 1 to 20 loops without a seam.
"$replay" <<SCRIPT
screen 640 480
tick 4
png $root/docs/frame.png 120 40 400 400
SCRIPT
"$replay" <<SCRIPT
screen 640 480
apng $root/docs/spin.png 20 80 120 40 400 400
SCRIPT

# Icons: a frame of the figure at its largest, cropped to the figure.
"$replay" <<SCRIPT
screen 400 400
down 200 0
tick 3
png $work/icon.png
SCRIPT
convert "$work/icon.png" -trim +repage "$work/trimmed.png"
side=$(convert "$work/trimmed.png" -format '%[fx:max(w,h)+8]' info:)
convert "$work/trimmed.png" -background black -gravity center -extent "${side}x${side}" "$work/square.png"
for size in 48 64 128 256; do
    mkdir -p "$root/data/icons/hicolor/${size}x${size}/apps"
    convert "$work/square.png" -resize "${size}x${size}" -strip \
        "$root/data/icons/hicolor/${size}x${size}/apps/tessarine.png"
done
# The Windows icon: every size the shell asks for, 32-bit with alpha (the 256 one PNG-compressed).
convert "$work/square.png" -alpha on -type TrueColorAlpha -define png:format=png32 \
    -define icon:auto-resize=256,64,48,32,16 "$root/data/icons/tessarine.ico"
echo "pictures written to docs/ and data/icons/"
