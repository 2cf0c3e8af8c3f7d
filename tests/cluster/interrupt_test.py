#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An interrupted convert (Ctrl-C, SIGTERM, a second Ctrl-C, SIGKILL) never leaves a file under its
final name: the work file NAME.partial holds what was written, and convert --resume finishes the job
into NAME and removes the cut-short file. Usage: interrupt_test.py QUILLMAR-CLI SHARE-DIR"""
import glob
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clitest  # noqa: E402

checks = clitest.Checks()
root = clitest.work_dir("interrupt")
settings = clitest.settings_file(root)
source = clitest.make_source(os.path.join(root, "long clip.mkv"), 40, "640x480")

for case, signals in (("ctrl-c", [signal.SIGINT]), ("sigterm", [signal.SIGTERM]),
                      ("second ctrl-c", [signal.SIGINT, signal.SIGINT]), ("sigkill", [signal.SIGKILL])):
    out = os.path.join(root, case, "out")
    env = dict(os.environ, XDG_STATE_HOME=os.path.join(root, case, "state"))
    final = os.path.join(out, "long clip_(new).mp4")
    partial = final + ".partial"
    # A slow format (H.264 at 1280x720) gives the signal time to land mid-conversion.
    run = subprocess.Popen([clitest.CLI, "convert", "--settings", settings, "--format", "205", "--output-dir", out, source],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, text=True)
    clitest.wait_for(lambda: os.path.exists(partial) and os.path.getsize(partial) > 100000, 300,
                     case + ": the work file growing")
    checks.check(not os.path.exists(final), case + ": the final name exists while converting")
    for s in signals:
        run.send_signal(s)
    stdout, stderr = run.communicate(timeout=300)
    checks.check(run.returncode != 0, case + ": exit status 0 after an interruption")
    checks.check(not os.path.exists(final), case + ": a cut-short file is under the final name")
    checks.check(os.path.exists(partial), case + ": the work file is gone: " + stderr[-500:])
    if signals == [signal.SIGINT] or signals == [signal.SIGTERM]:
        checks.check("it stays as" in stdout and partial in stdout, case + ": the line does not name the work file: " + stdout)
    resumed = subprocess.run([clitest.CLI, "convert", "--resume"], capture_output=True, text=True, env=env, timeout=600)
    lines = clitest.result_lines(resumed.stdout)
    checks.check(resumed.returncode == 0 and lines == [("done", source, final)],
                 case + ": the resume did not finish it: %s %s" % (resumed.stdout, resumed.stderr[-800:]))
    checks.check(abs(clitest.duration(final) - 40) < 1, case + ": the resumed output is not whole: %s" % clitest.duration(final))
    leftovers = glob.glob(glob.escape(final) + ".partial*")
    checks.check(not leftovers, case + ": work files remain: %s" % leftovers)
    checks.check(sorted(os.listdir(out)) == ["long clip_(new).mp4"], case + ": the folder holds %s" % os.listdir(out))

checks.finish("interrupt_test")
