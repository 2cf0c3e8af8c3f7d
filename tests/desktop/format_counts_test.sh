#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The texts that say how many formats and categories there are say what "quillmar-cli formats"
# lists: the software centres' entry (in each language), quillmar(1) with its list of formats, and
# the package's description.
set -euo pipefail
cli=$1 metainfo=$2 man_dir=$3 cpack_config=$4
listing=$("$cli" formats)
formats=$(grep -c '^[0-9]' <<<"$listing")
categories=$(cut -f2 <<<"$listing" | sort -u | wc -l)
fail=0
need() {  # need FILE TEXT: FILE holds TEXT (blanks and line breaks between words are equal)
  tr -s ' \n' '  ' <"$1" | grep -qF -- "$2" || { echo "$1 does not say \"$2\"" >&2; fail=1; }
}
need "$metainfo" "$formats output formats in $categories categories"
need "$metainfo" "$formats Ausgabeformaten in $categories Kategorien"
need "$metainfo" "$formats formats de sortie répartis en $categories catégories"
need "$man_dir/quillmar.1" "One of $formats output formats in $categories categories"
need "$cpack_config" "$formats output formats in $categories categories"
listed=$(grep -c '^\.TP 6$' "$man_dir/quillmar.1") || true
[ "$listed" -eq "$formats" ] || { echo "quillmar.1 lists $listed formats, not $formats" >&2; fail=1; }
exit $fail
