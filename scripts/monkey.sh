#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Random real input for the desktop program for as long as asked, with any seed: the run the
# end-to-end suite makes for a minute and a half, made longer by hand. It reports the events sent,
# crashes, hangs (more than 5 s without an answer on the accessibility bus) and memory growth.
#   bash scripts/monkey.sh [SECONDS [SEED [WORK_FOLDER]]]     (defaults: 600 s, seed 1)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
seed=${2:-1}
build_dir=${BUILD_DIR:-build}
work=$(realpath -m "${3:-$build_dir/monkey}")
bash scripts/setup.sh
BUILD_DIR=$build_dir bash scripts/build.sh >/dev/null
exec dbus-run-session -- /usr/bin/python3 tests/e2e/monkey.py "$(realpath "$build_dir/ui/quillmar")" \
  "$(realpath "$build_dir/share/quillmar")" "$work" "$seconds" "$seed"
