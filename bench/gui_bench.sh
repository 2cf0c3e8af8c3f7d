#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop program's benchmarks under Xvfb: adding 100 files (goal < 2 s), previewing a 1080p
# H.264 file for 10 s (goal: fewer than 1 % of the pictures dropped), and for each action that can
# take long the longest stretch the window spends away from its event loop (goal < 50 ms): adding
# the files, opening the preview, Detect on a 1080p letterboxed file, the file information of a
# long file, starting and stopping a batch (of one 1080p file, and of four).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake --build "$build_dir" --target gui_bench >/dev/null
media="$build_dir/gui-bench-media"
mkdir -p "$media/hundred"
if [ ! -f "$media/hundred/099.wav" ]; then
  ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25 -f lavfi -i sine -t 2 -c:v libx264 \
    -pix_fmt yuv420p -c:a aac "$media/v.mp4"
  ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -t 2 "$media/v.mkv"
  ffmpeg -loglevel error -y -f lavfi -i sine -t 2 "$media/a.wav"
  for i in $(seq -w 0 99); do
    case $((10#$i % 3)) in 0) cp "$media/v.mp4" "$media/hundred/$i.mp4" ;; 1) cp "$media/v.mkv" "$media/hundred/$i.mkv" ;;
      2) cp "$media/a.wav" "$media/hundred/$i.wav" ;; esac
  done
fi
[ -f "$media/1080p.mp4" ] || ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 -f lavfi \
  -i sine=sample_rate=48000 -t 14 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$media/1080p.mp4"
# A film in a 16:9 frame with black bars, key pictures 10 s apart (the search decodes its way to
# each of its points), and a long transport stream (no index: reading its length takes a while).
[ -f "$media/letterbox1080.mp4" ] || ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x800:rate=25 \
  -t 60 -vf pad=1920:1080:0:140 -c:v libx264 -preset ultrafast -g 250 -pix_fmt yuv420p "$media/letterbox1080.mp4"
[ -f "$media/long.ts" ] || ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi \
  -i sine -t 1800 -c:v mpeg2video -q:v 8 -c:a mp2 "$media/long.ts"
run() { SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} xvfb-run -a -s "-screen 0 1920x1200x24" "$build_dir/bench/gui_bench" "$@"; }
run add "$media/hundred"
run preview "$media/1080p.mp4"
run detect "$media/letterbox1080.mp4"
run fileinfo "$media/long.ts"
run batch "$media/1080p.mp4"
mkdir -p "$media/four"
for i in 1 2 3 4; do [ -f "$media/four/1080p_$i.mp4" ] || cp "$media/1080p.mp4" "$media/four/1080p_$i.mp4"; done
run batch "$media"/four/1080p_*.mp4
