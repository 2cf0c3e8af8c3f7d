#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""quillmar-cli watch: files copied in slowly, moved in, renamed, deleted before they settle, 200 small
files at once with a restart in the middle and two watchers on the folder, a bad file among good ones,
ignored names, names that look like shell code, a planted link. Every good file is converted exactly
once; nothing is converted twice; nothing is missed. Prints the figures. Usage: watch_test.py
QUILLMAR-CLI SHARE-DIR"""
import datetime
import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clitest  # noqa: E402

checks = clitest.Checks()
root = clitest.work_dir("watch")
settings = clitest.settings_file(root)
inbox = os.path.join(root, "inbox")
out = os.path.join(root, "out")
staging = os.path.join(root, "staging")
cwd = os.path.join(root, "cwd")
for d in (inbox, staging, cwd):
    os.makedirs(d)
small = clitest.make_source(os.path.join(root, "small.mkv"), 0.4)
medium = clitest.make_source(os.path.join(root, "medium.mkv"), 2)
settled = {}  # path in inbox -> wall-clock time it became complete
watchers = []


def start_watcher(name):
    log = open(os.path.join(root, name + ".stderr"), "a")
    report = open(os.path.join(root, name + ".stdout"), "a")
    proc = subprocess.Popen([clitest.CLI, "watch", inbox, "--output-dir", out, "--settings", settings, "--format",
                             clitest.FAST_FORMAT, "--settle", "2", "--jobs", "2"], stdout=report, stderr=log, cwd=cwd)
    watchers.append(proc)
    return proc


def all_results():
    results = []
    for name in os.listdir(root):
        if name.endswith(".stdout"):
            with open(os.path.join(root, name), errors="replace") as f:
                results += clitest.result_lines(f.read())
    return results


def converted(path):
    return sum(1 for kind, source, _ in all_results() if source == path)


def arrive_copy(name, source=medium):
    path = os.path.join(inbox, name)
    shutil.copy(source, path)
    settled[path] = time.time()
    return path


good = []
try:
    a = start_watcher("a")
    b = start_watcher("b")  # a second watcher on the same folder and state from the start
    clitest.wait_for(lambda: "watching" in open(os.path.join(root, "b.stderr")).read(), 60, "the watchers to start")

    # Written in pieces over seconds, through one open file.
    slow = os.path.join(inbox, "slow.mkv")
    with open(medium, "rb") as f:
        data = f.read()
    with open(slow, "wb") as f:
        pieces = 8
        for i in range(pieces):
            f.write(data[i * len(data) // pieces:(i + 1) * len(data) // pieces])
            f.flush()
            time.sleep(0.5)
    settled[slow] = time.time()
    good.append(slow)
    # Moved in whole.
    shutil.copy(medium, os.path.join(staging, "moved.mkv"))
    moved = os.path.join(inbox, "moved.mkv")
    os.rename(os.path.join(staging, "moved.mkv"), moved)
    settled[moved] = time.time()
    good.append(moved)
    # Downloaded under a temporary name, then renamed.
    shutil.copy(medium, os.path.join(inbox, "download.mkv.crdownload"))
    renamed = os.path.join(inbox, "download.mkv")
    os.rename(os.path.join(inbox, "download.mkv.crdownload"), renamed)
    settled[renamed] = time.time()
    good.append(renamed)
    # Deleted while still being written, before it could settle.
    doomed = os.path.join(inbox, "doomed.mkv")
    with open(doomed, "wb") as f:
        f.write(data[:len(data) // 3])
        f.flush()
        time.sleep(0.3)
        os.unlink(doomed)
    # Ignored names, a bad file, shell code and a line break in names, a link someone planted.
    for name in (".hidden.mkv", "partial.mkv.part", "backup.mkv~", "copy.crdownload"):
        shutil.copy(medium, os.path.join(inbox, name))
    bad = os.path.join(inbox, "bad.mkv")
    with open(bad, "wb") as f:
        f.write(os.urandom(50000))
    settled[bad] = time.time()
    for name in ("a b'$(touch x)`.mkv", "new\nline.mkv"):
        good.append(arrive_copy(name))
    os.symlink(small, os.path.join(inbox, "planted.mkv"))

    clitest.wait_for(lambda: all(converted(p) for p in good + [bad]), 300, "the first files")
    # A file renamed after its conversion is the same file: not converted again.
    os.rename(moved, os.path.join(inbox, "moved again.mkv"))

    # 200 small files at once; a watcher restarted half way.
    many = [os.path.join(inbox, "many %03d.mkv" % i) for i in range(200)]
    for path in many:
        shutil.copy(small, path)
        settled[path] = time.time()
    good += many
    clitest.wait_for(lambda: sum(1 for p in many if converted(p)) >= 60, 600, "60 of the 200")
    a.send_signal(signal.SIGTERM)
    checks.check(a.wait(timeout=120) == 0, "the watcher did not end cleanly on SIGTERM")
    a = start_watcher("a")
    clitest.wait_for(lambda: all(converted(p) for p in good), 900, "every good file")
    # A replaced file (new contents) is converted again.
    os.unlink(renamed)
    replaced = arrive_copy("download.mkv", small)
    clitest.wait_for(lambda: converted(replaced) >= 2, 300, "the replaced file")
    # Quiet for longer than a settle and a look through the folder: nothing else comes.
    time.sleep(5)
    for proc in (a, b):
        proc.send_signal(signal.SIGINT)
        checks.check(proc.wait(timeout=120) == 0, "a watcher did not end cleanly on SIGINT")
finally:
    for proc in watchers:
        if proc.poll() is None:
            proc.kill()
            proc.wait()

results = all_results()
counts = {}
for kind, source, _ in results:
    counts[source] = counts.get(source, 0) + 1
expected = {p: 1 for p in good + [bad]}
expected[renamed] = 2
duplicates = sum(max(0, counts.get(p, 0) - n) for p, n in expected.items())
misses = sum(1 for p in expected if counts.get(p, 0) == 0)
unexpected = sorted(set(counts) - set(expected))
checks.check(duplicates == 0, "files converted twice: %s" % [p for p, n in expected.items() if counts.get(p, 0) > n])
checks.check(misses == 0, "files missed: %s" % [p for p in expected if counts.get(p, 0) == 0])
checks.check(not unexpected, "converted though ignored, deleted or linked: %s" % unexpected)
for kind, source, tail in results:
    if source == bad:
        checks.check(kind == "failed", "the bad file did not fail")
    elif kind != "done":
        checks.check(False, "%s failed: %s" % (source, tail))
    elif source in (slow, moved):
        checks.check(abs(clitest.duration(tail) - 2) < 0.5, "%s is not a whole conversion" % tail)
outputs = [n for n in os.listdir(out) if not n.startswith(".")]
checks.check(len(outputs) == sum(1 for kind, _, _ in results if kind == "done"),
             "the output folder holds %d files for %d conversions" % (len(outputs), len(results)))
checks.check(not [n for n in outputs if n.endswith(".partial")], "work files were left")
checks.check(not os.path.exists(os.path.join(cwd, "x")) and not os.path.exists(os.path.join(inbox, "x")),
             "a name reached a shell as code")

# The longest wait from a file being complete to its conversion starting, from the watchers' logs.
started = {}
for name in ("a", "b"):
    with open(os.path.join(root, name + ".stderr"), errors="replace") as f:
        for line in f:
            stamp, _, rest = line.partition(" watch: converting ")
            if not rest:
                continue
            when = datetime.datetime.fromisoformat(stamp).timestamp()
            path = clitest.unquote(rest.rstrip("\n").replace(" (resuming its unfinished job)", ""))
            started.setdefault(path, when)
delays = {p: started[p] - settled[p] for p in settled if p in started and p != replaced}
singles = [d for p, d in delays.items() if p not in many]
print("watch figures: files %d, conversions %d, duplicates %d, misses %d; longest delay from settled to "
      "conversion start: %.1f s for single arrivals, %.1f s within the burst of 200 (median %.1f s)"
      % (len(expected), len(results), duplicates, misses, max(singles), max(delays[p] for p in many if p in delays),
         sorted(delays.values())[len(delays) // 2]))
checks.finish("watch_test")
