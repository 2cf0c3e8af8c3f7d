#!/usr/bin/env bash
# Builds Quillmar and its Debian package with CPack: quillmar_<version>_amd64.deb in build/ (or
# $BUILD_DIR). Prints the package's path as the last line. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh "$@"
build_dir=$(realpath "${BUILD_DIR:-build}")
rm -f "$build_dir"/quillmar_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/quillmar_*_amd64.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no quillmar_*_amd64.deb in $build_dir" >&2; exit 1; }
echo "${debs[0]}"
