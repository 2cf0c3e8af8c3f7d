#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh "$@"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# A ThreadSanitizer build reads these; the media libraries and Qt are not instrumented.
export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan.supp}"
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j2 --timeout 600
