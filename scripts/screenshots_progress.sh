#!/usr/bin/env bash
# Writes the progress window in the middle of a conversion (with its live picture) and the engine's
# preview window as PNGs into OUTDIR, under Xvfb (the real X11 platform):
#   bash scripts/screenshots_progress.sh OUTDIR
# QT_SCALE_FACTOR=2 draws them at 200 %.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$(realpath -m "$1")
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir bash scripts/build.sh >/dev/null
mkdir -p "$out"
QUILLMAR_SCREENSHOTS="$out" QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
  xvfb-run -a -s "-screen 0 1920x1200x24" "$build_dir/tests/progress_window_test" \
  --gtest_also_run_disabled_tests --gtest_filter='ProgressWindow.DISABLED_Screenshots' >/dev/null
ls "$out"/progress.png "$out"/previewer.png
