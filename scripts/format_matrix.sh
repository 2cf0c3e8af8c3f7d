#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Converts every catalogue format with every source kind through "quillmar-cli convert" and checks
# each output: with ffprobe against the format file's promise (the Matrix cases of allformats_test,
# all pairs instead of the test suite's spread), and with "quillmar-cli check" against the
# format's target row (the FormatMatrix cases of format_promise_test: awkward sources, all 123
# formats instead of four a run). Pairs whose source lacks what the format needs must fail with
# their one-line reason. Each part runs in two shards; prints the pairs, passes and failures.
# Usage: BUILD_DIR=build bash scripts/format_matrix.sh [promise|catalogue]   (after scripts/build.sh)
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
parts=${1:-"catalogue promise"}
export QUILLMAR_FULL_MATRIX=1 QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy GTEST_TOTAL_SHARDS=2
status=0

# run_part LABEL PROGRAM FILTER FIRST: FIRST is a filter of cases that make the fixtures once,
# before the shards start, so they never race for them.
run_part() {
    local label=$1 program="$build_dir/tests/$2" filter=$3 first=$4
    [ -x "$program" ] || { echo "build first: $program is missing" >&2; status=2; return; }
    local log_dir
    log_dir=$(mktemp -d)
    "$program" --gtest_filter="$first" >/dev/null 2>&1
    for shard in 0 1; do
        GTEST_SHARD_INDEX=$shard "$program" --gtest_filter="$filter" >"$log_dir/shard$shard.log" 2>&1 &
    done
    wait
    local pairs failed failures
    pairs=$(grep -h -c '^\[ RUN      \]' "$log_dir"/shard*.log | paste -sd+ | bc)
    failed=$(grep -h '^\[  FAILED  \] [A-Za-z]*/' "$log_dir"/shard*.log | sed 's/ ([0-9]* ms)$//' | sort -u)
    failures=$(printf '%s' "$failed" | grep -c . || true)
    echo "$label: pairs: $pairs  passed: $((pairs - failures))  failed: $failures"
    if [ "$failures" -ne 0 ]; then
        printf '%s\n' "$failed"
        echo "logs: $log_dir"
        status=1
    else
        rm -rf "$log_dir"
    fi
}

for part in $parts; do
    case $part in
    catalogue) run_part "format file promise (ffprobe)" allformats_test 'Matrix/*' 'Matrix/*/0_*' ;;
    promise) run_part "target rows (quillmar-cli check)" format_promise_test 'Sampled/FormatMatrix.*' \
        'Sampled/FormatMatrix.*/0_*' ;;
    *) echo "unknown part $part (catalogue, promise)" >&2; exit 2 ;;
    esac
done
exit $status
