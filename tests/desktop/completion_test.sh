#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Completes quillmar-cli command lines as bash does (COMP_WORDS, COMP_CWORD) and compares the
# offers with what they should be.
set -uo pipefail
source "$1"
cli=$2
fail=0
# expect WANTED WORD...: completing the last word of "quillmar-cli WORD..." offers exactly WANTED
# (one offer a line, in any order).
expect() {
  local wanted=$1; shift
  COMP_WORDS=("$cli" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _quillmar_cli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort)
  wanted=$(sed '/^$/d' <<<"$wanted" | sort)
  if [ "$got" != "$wanted" ]; then
    echo "quillmar-cli $*<TAB>: offered [${got//$'\n'/, }], wanted [${wanted//$'\n'/, }]" >&2
    fail=1
  fi
}
lines() { printf '%s\n' "$@"; }

codes=$("$cli" formats | awk '{ print $1 }' | grep -E '^[0-9]+$')
[ "$(wc -l <<<"$codes")" -gt 100 ] || { echo "\"$cli formats\" gave too few codes: $codes" >&2; exit 1; }
codes_20=$(grep '^20' <<<"$codes")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/clips" "$work/out put"
touch "$work/clip one.mp4" "$work/clip2.mkv"

expect convert con
expect "$(lines check convert engine formats help info play submit version watch)" ""
expect play p
expect "$codes" convert --format ""
expect "$codes" check --format ""
expect --format check --f
expect "$codes_20" convert --jobs 2 --format 20
expect "$(lines full lbox pan center)" convert --zoom ""
expect "$(lines --text --text-pos --trim-start --trim-length)" convert --t
expect --format convert --resume --for
expect "$(lines --start-paused --seek)" play --s
# Every option the programs' own usage texts name, and no other.
options_of() { "$cli" "$1" 2>&1 >/dev/null | grep -o -- '--[a-z][a-z-]*' | sort -u; }
expect "$(options_of convert)" convert --
expect "$(options_of play)" play clip.mp4 --
expect "$(lines "$work/clips" "$work/out put")" convert --output-dir "$work/"
expect "$(lines "$work/clip one.mp4" "$work/clip2.mkv" "$work/clips")" convert --format 205 "$work/cl"
expect "$(lines "$work/clip one.mp4" "$work/clip2.mkv" "$work/clips")" info "$work/cl"
expect "" convert --alpha ""
expect "" version ""
exit $fail
