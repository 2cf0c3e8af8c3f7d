#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Shared folders are hostile: a run folder or watch state folder that is a planted symbolic link, or
that belongs to another user, is refused before anything is written through it; a claim or record
planted in a state folder as a link is never taken as ours. Usage: hostile_test.py QUILLMAR-CLI
SHARE-DIR"""
import os
import pwd
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clitest  # noqa: E402

checks = clitest.Checks()
root = clitest.work_dir("hostile")
settings = clitest.settings_file(root)
source = clitest.make_source(os.path.join(root, "clip.mkv"), 1)
elsewhere = os.path.join(root, "elsewhere")
os.makedirs(elsewhere)


def run(args):
    return subprocess.run([clitest.CLI] + args, capture_output=True, text=True, timeout=120)


# A run folder planted as a link: submit refuses before sbatch (which need not even exist here).
out = os.path.join(root, "out-link")
os.makedirs(out)
os.symlink(elsewhere, os.path.join(out, ".quillmar-runs"))
r = run(["submit", "--output-dir", out, "--settings", settings, source])
checks.check(r.returncode == 1 and "symbolic link" in r.stderr, "a linked run folder was used: %s" % r.stderr)
checks.check(os.listdir(elsewhere) == [], "something was written through the planted link")
# The same for the watchers' state folder.
r = run(["watch", root, "--output-dir", out, "--state", os.path.join(out, ".quillmar-runs")])
checks.check(r.returncode == 1 and "symbolic link" in r.stderr, "a linked state folder was used: %s" % r.stderr)
checks.check(os.listdir(elsewhere) == [], "something was written through the planted state link")

# Another user's folder is never taken as ours (only root can make one here).
if os.geteuid() == 0:
    nobody = pwd.getpwnam("nobody").pw_uid
    out = os.path.join(root, "out-foreign")
    os.makedirs(os.path.join(out, ".quillmar-runs"))
    os.chown(os.path.join(out, ".quillmar-runs"), nobody, -1)
    r = run(["submit", "--output-dir", out, "--settings", settings, source])
    checks.check(r.returncode == 1 and "another user" in r.stderr, "another user's run folder was used: %s" % r.stderr)
    r = run(["submit-task", os.path.join(out, ".quillmar-runs")])
    checks.check(r.returncode != 0, "submit-task ran without a task id or in a foreign folder")

# A record planted as a link in the state folder does not count as converted: the file is converted.
inbox = os.path.join(root, "inbox")
os.makedirs(inbox)
staging = os.path.join(root, "staging.mkv")
shutil.copy(source, staging)
st = os.stat(staging)
key = "%x-%x-%x.%09d" % (st.st_ino, st.st_size, int(st.st_mtime_ns // 10**9), st.st_mtime_ns % 10**9)
state = os.path.join(root, "state")
for d in ("", "claims", "done", "jobs"):
    os.makedirs(os.path.join(state, d), mode=0o700, exist_ok=True)
with open(os.path.join(elsewhere, "fake record"), "w") as f:
    f.write("done: pretend -> nothing\n")
os.symlink(os.path.join(elsewhere, "fake record"), os.path.join(state, "done", key))
out = os.path.join(root, "out-watch")
report = os.path.join(root, "watch.stdout")
with open(report, "w") as stdout, open(os.path.join(root, "watch.stderr"), "w") as stderr:
    watcher = subprocess.Popen([clitest.CLI, "watch", inbox, "--output-dir", out, "--state", state, "--settings", settings,
                                "--format", clitest.FAST_FORMAT, "--settle", "1"], stdout=stdout, stderr=stderr)
    try:
        os.rename(staging, os.path.join(inbox, "arrived.mkv"))
        clitest.wait_for(lambda: clitest.result_lines(open(report).read()), 300, "the arrived file's line")
    finally:
        watcher.send_signal(signal.SIGTERM)
        watcher.wait(timeout=120)
lines = clitest.result_lines(open(report).read())
checks.check([k for k, _, _ in lines] == ["done"], "a planted record counted as converted: %s" % lines)
checks.check(open(os.path.join(elsewhere, "fake record")).read() == "done: pretend -> nothing\n",
             "the planted record's target was written")

checks.finish("hostile_test")
