#!/usr/bin/env bash
# Writes the effect and watermark dialog (a text and a transparent picture placed on a playing
# video, one PNG per page) into OUTDIR, under Xvfb: bash scripts/screenshots_effects.sh OUTDIR
# QT_SCALE_FACTOR=2 bash scripts/screenshots_effects.sh OUTDIR draws it at 200 %.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir bash scripts/build.sh >/dev/null
cmake --build "$build_dir" --target quillmar-screenshots-effects >/dev/null
media="$build_dir/screenshot-media"
mkdir -p "$media" "$out"
[ -f "$media/Holiday trip.mp4" ] || ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25 \
  -f lavfi -i sine=frequency=440:sample_rate=44100 -t 8 -c:v libx264 -pix_fmt yuv420p -c:a aac "$media/Holiday trip.mp4"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 1920x1200x24" \
  "$build_dir/ui/quillmar-screenshots-effects" "$out" "$media/Holiday trip.mp4"
