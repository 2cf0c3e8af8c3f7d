#!/usr/bin/env bash
# Writes PNGs of the trim and crop dialogs with a generated file loaded (a trim range taken and a
# crop drawn), at 100 % and 200 % scaling, under xvfb-run: OUTDIR/trim.png, crop.png and
# OUTDIR/200/trim.png, crop.png. A part of the screenshot script, to be folded into it.
#   bash scripts/screenshots_trim_crop.sh OUTDIR
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: screenshots_trim_crop.sh OUTDIR}
build_dir=${BUILD_DIR:-build}
bash scripts/build.sh >/dev/null
cmake --build "$build_dir" --target quillmar-shots-trimcrop >/dev/null
mkdir -p "$out/200"
out=$(cd "$out" && pwd)
sample="$out/.sample.mp4"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=720x576:rate=25:duration=6 \
    -f lavfi -i sine=frequency=440:duration=6 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$sample"
shots="$build_dir/ui/quillmar-shots-trimcrop"
export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
xvfb-run -a "$shots" "$sample" "$out"
QT_SCALE_FACTOR=2 xvfb-run -a "$shots" "$sample" "$out/200"
rm -f "$sample"
