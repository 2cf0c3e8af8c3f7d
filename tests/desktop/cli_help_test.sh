#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# "quillmar-cli help": every command is listed, help among them, and every description (and its
# continuation lines) starts in one column.
set -euo pipefail
cli=$1
help=$("$cli" help)
fail=0
for c in convert engine formats help info play version; do
  grep -qE "^  $c( |$)" <<<"$help" || { echo "\"help\" does not list $c" >&2; fail=1; }
done
# The column where each line's description starts: after a synopsis and two blanks or more, or
# after the indentation of a line that goes on with one.
columns=$(sed -n '/^commands:/,/^$/p' <<<"$help" | awk '
  /^  [a-z]/ { s = substr($0, 3); if (match(s, /  +[^ ]/)) print RSTART + RLENGTH; next }
  /^        +[^ ]/ { match($0, /^ +/); print RLENGTH }' | sort -u)
[ "$(wc -l <<<"$columns")" -eq 1 ] || { echo "descriptions start in columns $(tr '\n' ' ' <<<"$columns"):" >&2; echo "$help" >&2; fail=1; }
exit $fail
