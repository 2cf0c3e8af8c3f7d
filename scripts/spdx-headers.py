#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Puts the licence's SPDX line at the top of every tracked source file that lacks one (after a
shebang or an XML declaration). Idempotent: a file that names its licence near the top is left
as it is. Data files that cannot carry a comment take their licence from .reuse/dep5.

usage: python3 scripts/spdx-headers.py [--check]   (--check: list the files lacking it, exit 1)
"""
import pathlib
import subprocess
import sys

KEY = "SPDX-" "License-Identifier:"  # split, so that licence scanners do not read this line as a header
TAG = f"{KEY} GPL-3.0-or-later"
C_LIKE = f"// {TAG}\n"
HASH = f"# {TAG}\n"
TROFF = f'.\\" {TAG}\n'


def header_for(path: pathlib.Path, first: str):
    name = path.name
    if name.endswith((".cpp", ".h", ".c", ".h.in")):
        return C_LIKE
    if name.endswith((".py", ".sh", ".cmake", ".bash", ".zsh", ".fish")) or name == "CMakeLists.txt":
        return HASH
    if name.endswith((".1.in", ".1")):
        return TROFF
    if first.startswith("#!"):  # a script without an extension (.ci/run)
        return HASH
    return None


def main() -> int:
    check = "--check" in sys.argv[1:]
    root = pathlib.Path(subprocess.check_output(["git", "rev-parse", "--show-toplevel"], text=True).strip())
    files = subprocess.check_output(["git", "ls-files", "-z"], cwd=root, text=True).split("\0")
    lacking = []
    for rel in filter(None, files):
        path = root / rel
        if not path.is_file() or path.is_symlink():
            continue
        try:
            text = path.read_text(encoding="utf-8")
        except UnicodeDecodeError:
            continue
        lines = text.splitlines(keepends=True)
        header = header_for(path, lines[0] if lines else "")
        if header is None or KEY in "".join(lines[:5]):
            continue
        lacking.append(rel)
        if check:
            continue
        at = 1 if lines and lines[0].startswith("#!") else 0
        lines.insert(at, header)
        path.write_text("".join(lines), encoding="utf-8")
    if check:
        for rel in lacking:
            print(rel)
        return 1 if lacking else 0
    print(f"spdx-headers: {len(lacking)} files given the header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
