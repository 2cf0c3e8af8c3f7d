# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes everything the format table defines into a fresh folder and compares it with the places
that hold a copy: the committed format file (byte for byte: users' format files and stored
settings rely on its codes) and the catalogue and targets this build compiled.

    python3 format_table_test.py TABLE_SCRIPT COMMITTED_FORMAT_FILE BUILD_GENERATED_DIR
"""
import os
import subprocess
import sys
import tempfile


def first_difference(expected, found):
    """(line number, expected line, found line) of the first line that differs."""
    a, b = expected.split("\n"), found.split("\n")
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else "<end of file>"
        y = b[i] if i < len(b) else "<end of file>"
        if x != y:
            return i + 1, x, y
    return None


def compare(label, expected_path, found_path, remedy):
    with open(expected_path, "rb") as f:
        expected = f.read()
    try:
        with open(found_path, "rb") as f:
            found = f.read()
    except FileNotFoundError:
        return [f"{label}: {found_path} is missing ({remedy})"]
    if expected == found:
        return []
    where = first_difference(expected.decode("utf-8", "replace"), found.decode("utf-8", "replace"))
    if where is None:
        return [f"{label}: {found_path} differs from the table's in its bytes ({remedy})"]
    line, want, have = where
    return [f"{label}: {found_path} line {line} is {have!r}, the table says {want!r} ({remedy})"]


def main():
    table, committed, build_generated = sys.argv[1:4]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        fresh_ini = os.path.join(work, "quillmarformat.ini")
        run = subprocess.run([sys.executable, table, "--format-file", fresh_ini, "--cxx-dir", work],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(f"the format table does not hold: {run.stdout}{run.stderr}")
            return 1
        failures += compare("format file", fresh_ini, committed,
                            "python3 data/make_format_file.py rewrites it: commit it with the table")
        for name in ("FormatCounts.h", "FormatTable.h"):
            failures += compare("built catalogue", os.path.join(work, name), os.path.join(build_generated, name),
                                "build again")
    for failure in failures:
        print(failure)
    print(f"{len(failures)} places differ from the format table")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
