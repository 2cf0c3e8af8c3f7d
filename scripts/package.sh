#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Quillmar and its Debian package with CPack: quillmar_<version>_amd64.deb in build-deb/ (or
# $BUILD_DIR). Prints the package's path as the last line. Extra arguments go to cmake.
# The package is compiled with Debian's hardening flags (dpkg-buildflags: fortified functions,
# stack protector, read-only relocations bound at start), in a build folder of its own so that the
# everyday build keeps its flags and its compiler cache.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export BUILD_DIR=${BUILD_DIR:-build-deb}
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cflags="$(flags CPPFLAGS) $(flags CFLAGS)"
cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
ldflags=$(flags LDFLAGS)
bash scripts/build.sh -DQUILLMAR_TESTS=OFF -DQUILLMAR_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$cflags" "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" "-DCMAKE_MODULE_LINKER_FLAGS=$ldflags" "$@"
build_dir=$(realpath "$BUILD_DIR")
rm -f "$build_dir"/quillmar_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
debs=("$build_dir"/quillmar_*_amd64.deb)
[ -f "${debs[0]}" ] || { echo "package.sh: cpack made no quillmar_*_amd64.deb in $build_dir" >&2; exit 1; }
echo "${debs[0]}"
