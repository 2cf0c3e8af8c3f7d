#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, installs it on this machine with apt-get, uses what it installed
# (quillmar-cli version, formats and a conversion; quillmar with files under Xvfb, closed twice),
# removes it again and checks that nothing of it is left under /usr and that the programs kept
# their settings in the user's folder. It changes the machine, so CI runs it (.ci/run), not the
# test suite. Prints the package's size and dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

if dpkg-query -W -f='${Status}' quillmar 2>/dev/null | grep -q "ok installed"; then
  echo "package-check: quillmar is installed already; remove it first (apt-get remove quillmar)" >&2
  exit 1
fi
deb=$(bash scripts/package.sh "$@" | tail -1)
echo "package-check: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Installed-Size Depends | sed 's/^/package-check: /'

work=$(mktemp -d)
installed=no
cleanup() {
  [ "$installed" = yes ] && $sudo apt-get remove -y -qq quillmar >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package-check: $*" >&2; exit 1; }

# The software-centre entry as installed: its desktop entry and icon are where it says.
dpkg-deb -x "$deb" "$work/unpacked"
appstreamcli validate-tree --no-net "$work/unpacked" >"$work/appstream.log" ||
  { cat "$work/appstream.log" >&2; fail "the installed tree's AppStream data is not valid"; }
ours() { find /usr -iname '*quillmar*' 2>/dev/null | sort; }

# What Debian asks of a package: its licence and history, hardened programs, and lintian with
# nothing to object to (errors and warnings; the pedantic notes are printed, not failed on).
for f in copyright changelog.gz; do
  [ -s "$work/unpacked/usr/share/doc/quillmar/$f" ] || fail "the package has no /usr/share/doc/quillmar/$f"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$work/unpacked/usr/share/doc/quillmar/copyright" || fail "the copyright file is not machine-readable"
zcat "$work/unpacked/usr/share/doc/quillmar/changelog.gz" | head -1 |
  grep -q "^quillmar ($(dpkg-deb -f "$deb" Version)) " || fail "the changelog's newest entry is not this version"
elves=("$work/unpacked/usr/bin/quillmar" "$work/unpacked/usr/bin/quillmar-cli"
       "$work/unpacked/usr/lib/x86_64-linux-gnu/quillmar/quillmar-cli-commands.so")
# Debian 12's dpkg-buildflags asks for no control-flow protection (-fcf-protection), so that is not
# checked; everything it does ask for is.
hardening-check --nocfprotection "${elves[@]}" >"$work/hardening.log" || { cat "$work/hardening.log" >&2; fail "a program is not hardened"; }
for elf in "${elves[@]}"; do
  ! readelf -S "$elf" | grep -q ' \.comment ' || fail "$elf keeps its .comment section"
done
lintian --fail-on error,warning --pedantic --info "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian objects to the package"; }
sed 's/^/package-check: lintian: /' "$work/lintian.log"

ours >"$work/before"
$sudo apt-get install -y -qq "$deb" >/dev/null
installed=yes
dpkg-query -L quillmar | sort >"$work/files"
dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' >"$work/contents"
for f in /usr/bin/quillmar /usr/bin/quillmar-cli /usr/lib/x86_64-linux-gnu/quillmar/quillmar-cli-commands.so \
         /usr/share/quillmar/quillmarformat.ini /usr/share/quillmar/quillmar.ini \
         /usr/share/applications/quillmar.desktop /usr/share/metainfo/io.github.quillmar.Quillmar.metainfo.xml \
         /usr/share/bash-completion/completions/quillmar-cli /usr/share/man/man1/quillmar-cli.1.gz \
         /usr/share/zsh/vendor-completions/_quillmar-cli /usr/share/fish/vendor_completions.d/quillmar-cli.fish \
         /usr/share/doc/quillmar/copyright /usr/share/doc/quillmar/changelog.gz \
         /usr/share/quillmar/translations/quillmar_de.qm /usr/share/quillmar/translations/quillmar_fr.qm; do
  grep -qx "$f" "$work/contents" || fail "the package does not install $f"
done

# The installed programs, run as this user (root on CI) with a home of their own: they must find
# their data in /usr/share/quillmar and keep settings in ~/.config/quillmar, never beside themselves.
home="$work/home"
mkdir -p "$home"
run() { env -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$home" "$@"; }
run /usr/bin/quillmar-cli version | grep -q '^quillmar-cli [0-9]' || fail "quillmar-cli version printed no version"
count=$(run /usr/bin/quillmar-cli formats | grep -c '^[0-9]') || true
[ "$count" -ge 100 ] || fail "quillmar-cli formats listed $count formats"
ffmpeg -loglevel error -f lavfi -i testsrc2=size=160x120:rate=25 -f lavfi -i sine -t 1 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac "$work/clip.mp4"
run /usr/bin/quillmar-cli convert --format 0 --output-dir "$work/out" "$work/clip.mp4" 2>"$work/convert.log" ||
  { cat "$work/convert.log" >&2; fail "the installed quillmar-cli could not convert"; }
output=$(find "$work/out" -type f -name 'clip_(new)*')
[ -n "$output" ] && /usr/bin/quillmar-cli info "$output" >/dev/null || fail "no readable output in $work/out"
# A first run's settings are a copy of the shipped ones.
cmp -s "$home/.config/quillmar/quillmar.ini" /usr/share/quillmar/quillmar.ini ||
  fail "quillmar-cli did not make ~/.config/quillmar/quillmar.ini from /usr/share/quillmar/quillmar.ini"

run env BUILD_DIR="$work/build" QUILLMAR_PROGRAM=/usr/bin/quillmar bash scripts/desktop-check.sh "$work/desktop" ||
  fail "the installed quillmar did not start and close cleanly with files"

# Nothing written beside the programs or into their data, by either program (even as root).
[ ! -e /usr/bin/quillmar.ini ] || fail "an installed program kept its settings in /usr/bin"
unexpected=$(comm -13 "$work/files" <(ours | grep -vxFf "$work/before")) || true
[ -z "$unexpected" ] || fail "files under /usr that are not the package's: $unexpected"

$sudo apt-get remove -y -qq quillmar >/dev/null
installed=no
left=$(while read -r f; do [ -e "$f" ] && [ ! -d "$f" ] && echo "$f"; done <"$work/files") || true
[ -z "$left" ] || fail "left after removal: $left"
for d in /usr/share/quillmar /usr/lib/x86_64-linux-gnu/quillmar; do
  [ ! -e "$d" ] || fail "left after removal: $d"
done
diff "$work/before" <(ours) >&2 || fail "what is named quillmar under /usr changed (above)"
# No removal script kept back either: dpkg forgets the package.
status=$(dpkg-query -W -f='${Status}' quillmar 2>/dev/null) || true
[ -z "$status" ] || [ "$status" = "unknown ok not-installed" ] || fail "after removal dpkg still has quillmar: $status"
echo "package-check: installed, used and removed cleanly"
