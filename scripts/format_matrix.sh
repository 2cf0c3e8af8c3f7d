#!/usr/bin/env bash
# Converts every catalogue format with every source kind of the test fixtures through
# "quillmar-cli convert" and checks each output with ffprobe (the Matrix cases of allformats_test,
# all pairs instead of the test suite's spread). Pairs whose source lacks what the format needs
# must fail with their one-line reason. Runs in two shards; prints the pairs, passes and failures.
# Usage: BUILD_DIR=build bash scripts/format_matrix.sh   (after scripts/build.sh)
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
test_program="$build_dir/tests/allformats_test"
[ -x "$test_program" ] || { echo "build first: $test_program is missing" >&2; exit 2; }
log_dir=$(mktemp -d)
export QUILLMAR_FULL_MATRIX=1 QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy GTEST_TOTAL_SHARDS=2
# The fixtures are made once before the shards start, so they never race for them.
"$test_program" --gtest_filter='Matrix/*/0_*' >/dev/null 2>&1
for shard in 0 1; do
    GTEST_SHARD_INDEX=$shard "$test_program" --gtest_filter='Matrix/*' >"$log_dir/shard$shard.log" 2>&1 &
done
wait
pairs=$(grep -h -c '^\[ RUN      \]' "$log_dir"/shard*.log | paste -sd+ | bc)
failed=$(grep -h '^\[  FAILED  \] Matrix' "$log_dir"/shard*.log | sed 's/ ([0-9]* ms)$//' | sort -u)
failures=$(printf '%s' "$failed" | grep -c . || true)
echo "pairs: $pairs  passed: $((pairs - failures))  failed: $failures"
[ -n "$failed" ] && printf '%s\n' "$failed" && echo "logs: $log_dir"
[ "$failures" -eq 0 ] && rm -rf "$log_dir"
[ "$failures" -eq 0 ]
