#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up and builds Quillmar, then starts the desktop program with the files given (if any).
# Without a display it says so and converts a generated sample with quillmar-cli instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build_dir/ui/quillmar" "$@"
fi
echo "run: no display (DISPLAY and WAYLAND_DISPLAY are unset), so no window can open;" \
  "converting a generated sample with quillmar-cli instead." >&2
sample=$build_dir/sample.mp4
[ -f "$sample" ] || ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=640x360:rate=25 \
  -f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 -c:v libx264 -pix_fmt yuv420p -c:a aac \
  -metadata title="Quillmar sample" "$sample"
"$build_dir/cli/quillmar-cli" info "$sample"
out=$build_dir/sample-output
mkdir -p "$out"
"$build_dir/cli/quillmar-cli" convert --output-dir "$out" "$sample"
echo "run: converted $sample into $out:" >&2
ls -l "$out" >&2
