#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""quillmar-cli submit against a real one-node Slurm that this test starts (munged with its own key and
socket, slurmctld and slurmd as root from a generated slurm.conf) and always stops: 8 sources converted
and checked; one task cancelled, then --resume converts only that one; a task killed mid-conversion
leaves nothing under a final name and --resume finishes it; two arrays at once into one folder never
write the same name; names holding shell code or a line break stay data. Skips (exit 77) only where
the daemons cannot start. Usage: slurm_test.py QUILLMAR-CLI SHARE-DIR"""
import glob
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clitest  # noqa: E402


def skip(why):
    print("SKIPPED: " + why, flush=True)
    sys.exit(77)


if os.geteuid() != 0:
    skip("slurmd must run as root, and this test runs as uid %d" % os.geteuid())
for program in ("munged", "slurmctld", "slurmd", "sbatch", "squeue", "scancel", "scontrol"):
    if not shutil.which(program) and not os.path.exists("/usr/sbin/" + program):
        skip(program + " is not installed (scripts/setup.sh installs munge, slurmctld, slurmd and slurm-client)")

checks = clitest.Checks()
root = clitest.work_dir("slurm")
daemons = os.path.join("/tmp", "quillmar-slurm-%d" % os.getpid())  # short: a socket path has a length limit
os.makedirs(daemons, mode=0o700)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


node = socket.gethostname().split(".")[0]
conf = os.path.join(daemons, "slurm.conf")
with open(conf, "w") as f:
    f.write("""ClusterName=quillmartest
SlurmctldHost={node}(127.0.0.1)
SlurmctldPort={p1}
SlurmdPort={p2}
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={d}/munge.socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation={d}/state
SlurmdSpoolDir={d}/spool
SlurmctldPidFile={d}/slurmctld.pid
SlurmdPidFile={d}/slurmd.pid
SlurmctldLogFile={d}/slurmctld.log
SlurmdLogFile={d}/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MpiDefault=none
KillWait=10
NodeName={node} NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
""".format(node=node, p1=free_port(), p2=free_port(), d=daemons))
for d in ("state", "spool"):
    os.makedirs(os.path.join(daemons, d))
os.environ["SLURM_CONF"] = conf
sbin = lambda name: shutil.which(name) or "/usr/sbin/" + name  # noqa: E731


def pid_of(name):
    try:
        with open(os.path.join(daemons, name + ".pid")) as f:
            return int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None


def stop_daemons():
    subprocess.run(["scancel", "--user=root", "--full"], capture_output=True)
    for name in ("slurmd", "slurmctld", "munged"):
        pid = pid_of(name)
        if pid:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                continue
            end = time.monotonic() + 30
            while time.monotonic() < end and os.path.exists("/proc/%d" % pid):
                time.sleep(0.1)
            if os.path.exists("/proc/%d" % pid):
                os.kill(pid, signal.SIGKILL)


def log_tail(name):
    try:
        with open(os.path.join(daemons, name)) as f:
            return "".join(f.readlines()[-5:])
    except OSError:
        return "(no log)"


def squeue_empty():
    out = subprocess.run(["squeue", "-h"], capture_output=True, text=True)
    return out.returncode == 0 and not out.stdout.strip()


def submit(args, **kw):
    return subprocess.run([clitest.CLI, "submit"] + args, capture_output=True, text=True, cwd=cwd, timeout=900, **kw)


try:
    key = os.path.join(daemons, "munge.key")
    with open(key, "wb") as f:
        f.write(os.urandom(1024))
    os.chmod(key, 0o400)
    munge = subprocess.run([sbin("munged"), "--force", "--socket=" + daemons + "/munge.socket", "--key-file=" + key,
                            "--log-file=" + daemons + "/munged.log", "--pid-file=" + daemons + "/munged.pid",
                            "--seed-file=" + daemons + "/munged.seed"], capture_output=True, text=True)
    if munge.returncode != 0:
        skip("munged cannot start: " + munge.stderr.strip())
    for daemon in ("slurmctld", "slurmd"):
        started = subprocess.run([sbin(daemon), "-f", conf] + (["-i"] if daemon == "slurmctld" else []),
                                 capture_output=True, text=True)
        if started.returncode != 0:
            skip("%s cannot start: %s %s" % (daemon, started.stderr.strip(), log_tail(daemon + ".log")))
    try:
        clitest.wait_for(lambda: "idle" in subprocess.run(["sinfo", "-h", "-o", "%T"], capture_output=True, text=True).stdout,
                         90, "the node to come up", 0.5)
    except AssertionError:
        skip("the node never became idle: %s %s" % (log_tail("slurmctld.log"), log_tail("slurmd.log")))

    settings = clitest.settings_file(root)
    cwd = os.path.join(root, "cwd")
    os.makedirs(cwd)
    sources_dir = os.path.join(root, "sources")
    os.makedirs(sources_dir)
    names = ["clip %d.mkv" % i for i in range(6)] + ["a b'$(touch x)`.mkv", "new\nline.mkv"]
    sources = [clitest.make_source(os.path.join(sources_dir, n), 2) for n in names]
    common = ["--settings", settings, "--format", clitest.FAST_FORMAT]

    def check_outputs(case, out, lines, count):
        done = [(s, d) for kind, s, d in lines if kind == "done"]
        checks.check(len(done) == count and len(lines) == count, "%s: %d done of %d lines, wanted %d" % (case, len(done), len(lines), count))
        dests = [d for _, d in done]
        checks.check(len(set(dests)) == len(dests), case + ": a name was written twice")
        for s, d in done:
            checks.check(os.path.dirname(d) == out and abs(clitest.duration(d) - 2) < 0.5, "%s: %r is no whole conversion" % (case, d))
        media = [n for n in os.listdir(out) if not n.startswith(".")]
        checks.check(not [n for n in media if ".partial" in n], case + ": work files left: %s" % media)

    # 1. Eight sources, all converted, reported as a local run would.
    out1 = os.path.join(root, "out1")
    run = submit(common + ["--output-dir", out1] + sources)
    lines = clitest.result_lines(run.stdout)
    checks.check(run.returncode == 0, "8 sources: exit %d: %s" % (run.returncode, run.stderr[-1500:]))
    checks.check(sorted(s for _, s, _ in lines) == sorted(sources), "8 sources: the lines name %s" % [s for _, s, _ in lines])
    check_outputs("8 sources", out1, lines, 8)
    checks.check(not glob.glob(os.path.join(root, "**", "x"), recursive=True) and not os.path.exists("/x"),
                 "a source name reached a shell as code")

    # 2. One task cancelled before it ran: --resume converts that one only.
    out2 = os.path.join(root, "out2")
    held = submit(common + ["--output-dir", out2, "--no-wait", "--slurm-opt", "--hold"] + sources)
    job = re.search(r"job (\d+)", held.stderr)
    checks.check(held.returncode == 0 and job, "held array: %s" % held.stderr)
    if job:
        subprocess.run(["scancel", job.group(1) + "_5"], check=True)
        subprocess.run(["scontrol", "release", job.group(1)], check=True)
        clitest.wait_for(squeue_empty, 600, "the held array to end", 0.5)
        again = submit(common + ["--output-dir", out2, "--resume"] + sources)
        resumed = clitest.result_lines(again.stdout)
        checks.check(again.returncode == 0 and [(k, s) for k, s, _ in resumed] == [("done", sources[5])],
                     "resume after a cancel converted %s: %s" % (resumed, again.stderr[-800:]))
        media = [n for n in os.listdir(out2) if not n.startswith(".")]
        checks.check(len(media) == 8, "resume after a cancel: the folder holds %s" % media)

    # 3. A task killed while it converts: nothing under a final name; --resume finishes it.
    out3 = os.path.join(root, "out3")
    long_source = clitest.make_source(os.path.join(sources_dir, "long.mkv"), 40, "640x480")
    slow = ["--settings", settings, "--format", "205"]
    running = submit(slow + ["--output-dir", out3, "--no-wait", long_source])
    job = re.search(r"job (\d+)", running.stderr)
    checks.check(running.returncode == 0 and job, "long array: %s" % running.stderr)
    final = os.path.join(out3, "long_(new).mp4")
    if job:
        clitest.wait_for(lambda: os.path.exists(final + ".partial") and os.path.getsize(final + ".partial") > 100000, 600,
                         "the long conversion to write")
        subprocess.run(["scancel", job.group(1)], check=True)
        clitest.wait_for(squeue_empty, 600, "the cancelled array to end", 0.5)
        checks.check(not os.path.exists(final), "a cancelled task left a file under its final name")
        checks.check(os.path.exists(final + ".partial"), "the cancelled task's work file is gone")
        again = submit(slow + ["--output-dir", out3, "--resume", long_source])
        resumed = clitest.result_lines(again.stdout)
        checks.check(again.returncode == 0 and resumed == [("done", long_source, final)],
                     "resume after a kill: %s %s" % (resumed, again.stderr[-800:]))
        checks.check(abs(clitest.duration(final) - 40) < 1, "the resumed output is not whole")
        checks.check(sorted(n for n in os.listdir(out3) if not n.startswith(".")) == ["long_(new).mp4"],
                     "resume after a kill left %s" % os.listdir(out3))

    # 4. Two arrays at once into one folder: sixteen names, each a whole conversion.
    out4 = os.path.join(root, "out4")
    both = [subprocess.Popen([clitest.CLI, "submit"] + common + ["--output-dir", out4] + sources, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, cwd=cwd) for _ in range(2)]
    lines = []
    for proc in both:
        stdout, stderr = proc.communicate(timeout=900)
        checks.check(proc.returncode == 0, "two arrays: exit %d: %s" % (proc.returncode, stderr[-800:]))
        lines += clitest.result_lines(stdout)
    check_outputs("two arrays", out4, lines, 16)
    checks.check(len([n for n in os.listdir(out4) if not n.startswith(".")]) == 16, "two arrays: not 16 files")
finally:
    stop_daemons()
    shutil.rmtree(daemons, ignore_errors=True)

checks.finish("slurm_test")
