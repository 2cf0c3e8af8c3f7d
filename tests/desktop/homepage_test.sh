#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One home page everywhere: the program's Help menu, the software centres' entry, the package and
# the copyright file name the same address, and Support is its issue tracker.
set -euo pipefail
src=$1
home=$(sed -n 's/.*kWebSiteUrl = "\([^"]*\)".*/\1/p' "$src/app/GlobalUnit.h")
support=$(sed -n 's/.*kSupportUrl = "\([^"]*\)".*/\1/p' "$src/app/GlobalUnit.h")
fail=0
[ -n "$home" ] || { echo "no kWebSiteUrl in app/GlobalUnit.h" >&2; exit 1; }
[ "$support" = "$home/issues" ] || { echo "Support opens \"$support\", not the issue tracker $home/issues" >&2; fail=1; }
grep -qF "<url type=\"homepage\">$home</url>" "$src/data/io.github.quillmar.Quillmar.metainfo.xml" ||
  { echo "the metainfo's home page is not $home" >&2; fail=1; }
grep -qF "<url type=\"bugtracker\">$home/issues</url>" "$src/data/io.github.quillmar.Quillmar.metainfo.xml" ||
  { echo "the metainfo's bug tracker is not $home/issues" >&2; fail=1; }
grep -qF "CPACK_DEBIAN_PACKAGE_HOMEPAGE \"$home\"" "$src/cmake/Packaging.cmake" || { echo "the package's home page is not $home" >&2; fail=1; }
grep -qF "Source: $home" "$src/data/debian/copyright" || { echo "the copyright file's Source is not $home" >&2; fail=1; }
other=$(grep -rnoE 'https?://[a-z0-9.-]*quillmar[a-z0-9./-]*' "$src/app" "$src/ui" "$src/widgets" "$src/cli" "$src/data" "$src/README.md" |
        grep -vE "://(github\.com/quillmar/quillmar|raw\.githubusercontent\.com/quillmar/quillmar)" || true)
[ -z "$other" ] || { echo "other addresses of the project: $other" >&2; fail=1; }
exit $fail
