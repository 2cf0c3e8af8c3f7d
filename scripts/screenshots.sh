#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a PNG of every window of the desktop program, with real content, under Xvfb (the real
# X11 platform): the main window once per theme with three jobs and a playing preview, the splash,
# about and folder chooser, the preference, file information, format settings, trim, crop,
# sound-and-subtitle and effect dialogs, and the progress window of a batch being prepared and the progress and preview windows of a running batch. OUTDIR gets them at
# 100 %, OUTDIR/200 at 200 % (QT_SCALE_FACTOR=2).
#   bash scripts/screenshots.sh OUTDIR
# docs/main-window.png is OUTDIR/main-0-default.png made small:
#   convert OUTDIR/main-0-default.png -resize 860x -colors 256 docs/main-window.png
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir bash scripts/build.sh >/dev/null
cmake --build "$build_dir" --target quillmar-screenshots >/dev/null
media=$(realpath -m "$build_dir/screenshot-media")
mkdir -p "$media" "$out/200"
# Made once per build folder. The video is long enough for the batch to be caught mid-file.
make_media() {  # NAME FFMPEG-ARGS...
  local name=$1; shift
  [ -f "$media/$name" ] && return
  ffmpeg -nostdin -loglevel error -y "$@" "$media/tmp-$name" && mv "$media/tmp-$name" "$media/$name"
}
make_media "Holiday trip.mp4" -f lavfi -i testsrc2=size=1280x720:rate=25 -f lavfi -i sine=frequency=440:sample_rate=44100 \
  -t 30 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac
make_media concert.mkv -f lavfi -i smptebars=size=640x480:rate=25 -f lavfi -i sine=frequency=330:sample_rate=48000 \
  -t 95 -c:v mpeg4 -q:v 8 -c:a libvorbis
# Two sound tracks (English, German marked default) and English and French subtitles.
printf '1\n00:00:01,000 --> 00:00:04,000\nHello there\n\n' >"$media/en.srt"
printf '1\n00:00:01,000 --> 00:00:04,000\nBonjour\n\n' >"$media/fr.srt"
make_media "film with tracks.mkv" -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi -i sine=frequency=440 \
  -f lavfi -i sine=frequency=1000:sample_rate=48000 -i "$media/en.srt" -i "$media/fr.srt" -t 10 \
  -map 0 -map 1 -map 2 -map 3 -map 4 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -ac:a:1 6 -c:s srt \
  -metadata:s:a:0 language=eng -metadata:s:a:1 language=ger -metadata:s:s:0 language=eng \
  -metadata:s:s:1 language=fre -disposition:a:0 0 -disposition:a:1 default
make_media interview.wav -f lavfi -i sine=frequency=220:sample_rate=44100 -t 3723 -ac 1 -c:a pcm_u8 -ar 8000
for scale in 1 2; do
  dir=$out
  [ "$scale" = 2 ] && dir=$out/200
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    xvfb-run -a -s "-screen 0 2560x1600x24" \
    "$build_dir/ui/quillmar-screenshots" "$dir" "$media/Holiday trip.mp4" "$media/concert.mkv" "$media/interview.wav" \
    "$media/film with tracks.mkv"
done
