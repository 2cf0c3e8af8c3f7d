#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quillmar-cli installs no translator: under a German desktop its messages, also those it shares
# with the desktop program (which shows them in German), stay English, as scripts expect.
#   cli_english_test.sh QUILLMAR-CLI
set -uo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
german() { env LANGUAGE=de LC_ALL=de_DE.UTF-8 LC_MESSAGES=de_DE.UTF-8 LANG=de_DE.UTF-8 "$@"; }
fail=0
expect() {  # WHAT FILE PATTERN: the file holds a line matching PATTERN (fixed text)
  grep -qF -- "$3" "$2" || { echo "$1: wanted \"$3\" in:" >&2; cat "$2" >&2; fail=1; }
}

ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i sine -t 1 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac "$work/clip.mp4" || exit 1

# A message of the core (the options builder's).
german "$cli" convert --format 0 --output-dir "$work/out" --crop 100,100,0,0 "$work/clip.mp4" >"$work/crop.log" 2>&1
expect "a crop that leaves no picture" "$work/crop.log" \
  "The crop margins of \"$work/clip.mp4\" leave no picture. Set a smaller crop for this file."
# The progress line's units and the list of results.
german "$cli" convert --format 0 --output-dir "$work/out" "$work/clip.mp4" "$work/missing.mp4" >"$work/convert.log" 2>&1
expect "the progress line" "$work/convert.log" " Second / "
expect "the progress line" "$work/convert.log" " kb"
expect "the results" "$work/convert.log" "done: "
# Its own help reads the same whatever the language.
diff <(german "$cli" help 2>&1) <(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C "$cli" help 2>&1) >&2 ||
  { echo "help differs under a German desktop" >&2; fail=1; }
exit $fail
