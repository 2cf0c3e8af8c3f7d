#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Both manual pages render without a warning, and quillmar-cli(1) names every command and option
# that the program's own help and convert's usage show, and the files and environment it uses.
set -euo pipefail
man_dir=$1 cli=$2
fail=0
for page in quillmar quillmar-cli; do
  text=$(MANWIDTH=200 LC_ALL=C man --warnings -l "$man_dir/$page.1.gz" 2>"$man_dir/$page.warnings")
  if [ -s "$man_dir/$page.warnings" ]; then
    echo "$page.1: groff warnings:" >&2; cat "$man_dir/$page.warnings" >&2; fail=1
  fi
  for section in NAME SYNOPSIS DESCRIPTION ENVIRONMENT FILES "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || { echo "$page.1: no section $section" >&2; fail=1; }
  done
  for word in quillmar.ini quillmarformat.ini .journal XDG_CONFIG_HOME XDG_STATE_HOME; do
    grep -qF -- "$word" <<<"$text" || { echo "$page.1: does not mention $word" >&2; fail=1; }
  done
  declare "text_${page//-/_}=$text"
done

# Commands: the first word of each entry of "help"; options: every --word of help and usage.
help=$("$cli" help)
usage=$("$cli" convert 2>&1 >/dev/null || true)
commands=$(sed -n 's/^  \([a-z]\+\)\b.*/\1/p' <<<"$help" | sort -u)
options=$(grep -o -- '--[a-z][a-z-]*' <<<"$help$usage" | sort -u)
[ "$(wc -w <<<"$commands")" -ge 6 ] || { echo "too few commands read from \"$cli help\": $commands" >&2; fail=1; }
[ "$(wc -w <<<"$options")" -ge 20 ] || { echo "too few options read from the usage: $options" >&2; fail=1; }
for c in $commands; do
  grep -qE "^       (quillmar-cli )?$c\b" <<<"$text_quillmar_cli" || { echo "quillmar-cli.1: command $c is not described" >&2; fail=1; }
done
for o in $options; do
  grep -qE -- "(^|[^a-z-])$o([^a-z-]|$)" <<<"$text_quillmar_cli" || { echo "quillmar-cli.1: option $o is missing" >&2; fail=1; }
done
exit $fail
