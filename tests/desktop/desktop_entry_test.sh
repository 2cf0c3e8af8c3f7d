#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The menu entry: valid for the desktop's validator, and its texts there in German and French.
set -euo pipefail
entry=$1
desktop-file-validate "$entry"
fail=0
for key in Name GenericName Comment Keywords; do
  for lang in de fr; do
    grep -q "^$key\[$lang\]=." "$entry" || { echo "$entry: no $key[$lang]" >&2; fail=1; }
  done
done
exit $fail
