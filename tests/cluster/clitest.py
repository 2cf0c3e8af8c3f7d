# SPDX-License-Identifier: GPL-3.0-or-later
"""What the quillmar-cli process tests share: sources made with ffmpeg, the program's lines, waiting."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

CLI = os.path.abspath(sys.argv[1])
SHARE = os.path.abspath(sys.argv[2])
FAST_FORMAT = "4"  # MPEG-4 at 320x240: quick to make


def work_dir(name):
    """A fresh folder whose path holds a space and a quote, as users' paths do."""
    base = tempfile.mkdtemp(prefix="quillmar %s '" % name)
    return base


def settings_file(folder):
    path = os.path.join(folder, "quillmar.ini")
    shutil.copy(os.path.join(SHARE, "quillmar.ini"), path)
    return path


def make_source(path, seconds, size="160x120"):
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=%s:rate=25:duration=%s" % (size, seconds),
                    "-f", "lavfi", "-i", "sine=duration=%s" % seconds, "-c:v", "mpeg4", "-q:v", "8", "-c:a", "pcm_s16le",
                    "-f", "matroska", path], check=True)
    return path


def duration(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                         capture_output=True, text=True)
    try:
        return float(out.stdout.strip())
    except ValueError:
        return -1.0


def unquote(text):
    """The name as convert's line-safe quoting wrote it."""
    if not (len(text) >= 2 and text[0] == '"' and text[-1] == '"'):
        return text
    out, i, body = [], 0, text[1:-1]
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            if n == "x":
                out.append(chr(int(body[i + 2:i + 4], 16)))
                i += 4
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t"}.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def split_quoted(rest, separator):
    """(first, second) of 'FIRST<separator>SECOND' where FIRST may be a quoted name."""
    if rest.startswith('"'):
        i = 1
        while i < len(rest):
            if rest[i] == "\\":
                i += 2
                continue
            if rest[i] == '"':
                break
            i += 1
        return unquote(rest[:i + 1]), rest[i + 1 + len(separator):]
    cut = rest.find(separator)
    return rest[:cut], rest[cut + len(separator):]


def result_lines(text):
    """[(kind, source, destination or reason)] of the done:/failed: lines."""
    results = []
    for line in text.splitlines():
        for kind in ("done", "failed"):
            if line.startswith(kind + ": "):
                rest = line[len(kind) + 2:]
                source, tail = split_quoted(rest, " -> " if kind == "done" else ": ")
                results.append((kind, source, unquote(tail) if kind == "done" else tail))
    return results


def wait_for(predicate, timeout, what, step=0.1):
    """Polls until predicate() is true; fails naming what did not happen within the (generous) bound."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise AssertionError("timed out waiting for " + what)


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)
            print("FAILED: " + message, flush=True)
        return condition

    def finish(self, name):
        if self.failures:
            print(name + ": " + "; ".join(self.failures[:20]))
            sys.exit(1)
