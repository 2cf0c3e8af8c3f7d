#!/usr/bin/env bash
# The dialogs' part of the screenshots: the preference, file information and format settings
# dialogs (the last also with its format list open), each with real content, at 100 % and 200 %
# scaling, under Xvfb (the real X11 platform). Fold into scripts/screenshots.sh.
#
# usage: scripts/screenshots_dialogs.sh OUTDIR
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:?usage: scripts/screenshots_dialogs.sh OUTDIR}")
build=${BUILD_DIR:-build}
bash scripts/build.sh >/dev/null
cmake --build "$build" --target quillmar-dialog-shots >/dev/null
mkdir -p "$out"
# A source with a long path, so the file information shows its shortened name.
media_dir="$out/media/holiday videos from the summer"
mkdir -p "$media_dir"
media="$media_dir/beach walk at sunset.mp4"
[ -f "$media" ] || ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30000/1001:duration=3 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 2 -c:v libx264 -preset veryfast \
  -pix_fmt yuv420p -c:a aac -b:a 128k "$media"
for scale in 1 2; do
  suffix=""
  [ "$scale" = 2 ] && suffix="_2x"
  QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale SHOTS_SUFFIX=$suffix \
    xvfb-run -a -s "-screen 0 2400x1800x24" "$build/ui/quillmar-dialog-shots" "$out" "$media"
done
