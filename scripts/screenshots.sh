#!/usr/bin/env bash
# Writes a PNG of every window of the desktop program into OUTDIR, with real content (three jobs,
# a playing preview, each theme), under Xvfb: bash scripts/screenshots.sh OUTDIR
# QT_SCALE_FACTOR=2 bash scripts/screenshots.sh OUTDIR draws them at 200 %.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build} bash scripts/build.sh >/dev/null
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir" --target quillmar-screenshots >/dev/null
media="$build_dir/screenshot-media"
mkdir -p "$media" "$out"
[ -f "$media/Holiday trip.mp4" ] || ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25 \
  -f lavfi -i sine=frequency=440:sample_rate=44100 -t 8 -c:v libx264 -pix_fmt yuv420p -c:a aac "$media/Holiday trip.mp4"
[ -f "$media/concert.mkv" ] || ffmpeg -loglevel error -y -f lavfi -i smptebars=size=640x480:rate=25 \
  -f lavfi -i sine=frequency=330:sample_rate=48000 -t 95 -c:v mpeg4 -q:v 8 -c:a libvorbis "$media/concert.mkv"
[ -f "$media/interview.wav" ] || ffmpeg -loglevel error -y -f lavfi -i sine=frequency=220:sample_rate=44100 \
  -t 3723 -ac 1 -c:a pcm_u8 -ar 8000 "$media/interview.wav"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 1920x1200x24" \
  "$build_dir/ui/quillmar-screenshots" "$out" "$media/Holiday trip.mp4" "$media/concert.mkv" "$media/interview.wav"
