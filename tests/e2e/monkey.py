# SPDX-License-Identifier: GPL-3.0-or-later
"""Random real input for the desktop program: mouse clicks, double clicks, right clicks, drags,
wheel turns, keys and typing at random places of its windows, from a seeded generator, so that a
run can be repeated. The program runs in a home folder of its own (its settings, its output folder
and its journal are there); the power-off after a batch and the opening of folders and addresses
reach stand-ins that only note the request.

What a run checks:
  - crashes: the program ends with a status other than 0 (an Exit the monkey clicked ends with 0,
    and the program is started again);
  - hangs: the accessibility bus, which the program answers on its GUI thread, takes more than
    HANG_S to answer;
  - memory: the resident size at the end against the size after the first minute.

Used by the end-to-end suite for a short run, and by scripts/monkey.sh for long ones."""
import os
import random
import stat
import subprocess
import time

import pyatspi

from desktop import StepFailed, children, showing, wait_for

HANG_S = 5.0
# Windows whose choices reach the real file system (file and folder choosers): closed at once.
CHOOSER_TITLES = {"Add", "Open", "Brows", "Font Color"}
KEYS = ["Tab", "shift+Tab", "Return", "Escape", "space", "Up", "Down", "Left", "Right", "Home", "End",
        "Page_Up", "Page_Down", "BackSpace", "Delete"] + list("abcdefghijklmnopqrstuvwxyz0123456789") + \
       ["alt+" + c for c in "aefhtcrsiuxynodkplmvb"]


def install_stand_ins(home):
    """Commands that note what they were asked instead of doing it; the program finds them first."""
    folder = os.path.join(home, "stand-ins")
    os.makedirs(folder, exist_ok=True)
    log = os.path.join(home, "stand-ins.log")
    for name in ("systemctl", "xdg-open", "gio", "kde-open", "gnome-open"):
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(f'#!/bin/sh\necho "{name} $*" >> "{log}"\n')
        os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)
    return folder, log


def resident_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def window_geometries(pid):
    """(window id, x, y, width, height, title) of the program's mapped windows."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    result = []
    for wid in ids:
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid, "getwindowname", wid],
                             capture_output=True, text=True).stdout.splitlines()
        values = dict(line.split("=", 1) for line in out if "=" in line)
        title = next((line for line in out if "=" not in line), "")
        try:
            w, h = int(values["WIDTH"]), int(values["HEIGHT"])
            if w > 4 and h > 4:
                result.append((wid, int(values["X"]), int(values["Y"]), w, h, title))
        except (KeyError, ValueError):
            continue
    return result


class Monkey:
    def __init__(self, program, files, seed, work):
        self.program = program
        self.files = files
        self.random = random.Random(seed)
        self.seed = seed
        self.work = work
        self.events = 0
        self.starts = 0
        self.exits = 0
        self.closed_choosers = 0
        self.slowest_answer_s = 0.0
        self.findings = []
        self.rss_base_kb = 0
        self.rss_peak_kb = 0

    # ---- the program -----------------------------------------------------------------------

    def start(self):
        self.app = self.program.start(self.files)
        self.starts += 1
        wait_for(lambda: window_geometries(self.program.process.pid), "the program's windows")

    def check_alive(self):
        status = self.program.process.poll()
        if status is None:
            return True
        if status == 0:
            self.exits += 1  # an Exit among the clicks
            return False
        self.findings.append(f"crash: the program ended with status {status} after {self.events} events "
                             f"(see {self.program.log.name})")
        raise StepFailed(self.findings[-1])

    def answer_time(self):
        """How long the program takes to answer the accessibility bus (its GUI thread answers)."""
        start = time.monotonic()
        try:
            for w in children(self.app):
                if showing(w):
                    w.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                    break
        except Exception:
            pass  # a window that went away meanwhile: the answer came all the same
        return time.monotonic() - start

    # ---- input -------------------------------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=False, capture_output=True, timeout=30)

    def target(self, windows):
        # Mostly the window on top (the last one mapped: a dialog or a pop-up), sometimes any.
        return windows[-1] if self.random.random() < 0.7 else self.random.choice(windows)

    def point_in(self, window):
        _, x, y, w, h, _ = window
        return x + self.random.randrange(w), y + self.random.randrange(h)

    def act(self, windows):
        r = self.random.random()
        window = self.target(windows)
        x, y = self.point_in(window)
        if r < 0.38:
            self.xdotool("mousemove", "--sync", x, y, "click", 1)
        elif r < 0.46:
            self.xdotool("mousemove", "--sync", x, y, "click", "--repeat", 2, 1)
        elif r < 0.52:
            self.xdotool("mousemove", "--sync", x, y, "click", 3)
        elif r < 0.62:
            x2, y2 = self.point_in(window)
            self.xdotool("mousemove", "--sync", x, y, "mousedown", 1, "mousemove", "--sync", x2, y2, "mouseup", 1)
        elif r < 0.70:
            self.xdotool("mousemove", "--sync", x, y, "click", "--repeat", self.random.randint(1, 4),
                         self.random.choice((4, 5)))
        elif r < 0.94:
            self.xdotool("key", "--clearmodifiers", self.random.choice(KEYS))
        else:
            text = "".join(self.random.choice("0123456789x.:- ") for _ in range(self.random.randint(1, 6)))
            self.xdotool("type", "--delay", 20, text)
        self.events += 1

    def close_choosers(self, windows):
        """File and folder choosers reach the real file system: Escape closes them unused."""
        for wid, *_, title in windows:
            if title in CHOOSER_TITLES:
                self.xdotool("windowactivate", "--sync", wid)
                self.xdotool("key", "--window", wid, "Escape")
                self.closed_choosers += 1
                return True
        return False

    # ---- the run -----------------------------------------------------------------------------

    def run(self, seconds):
        self.start()
        began = time.monotonic()
        next_check = began
        rss_base_at = began + min(60.0, seconds / 3)
        while time.monotonic() - began < seconds:
            if not self.check_alive():
                self.start()
                continue
            windows = window_geometries(self.program.process.pid)
            if not windows:
                time.sleep(0.1)
                continue
            if self.close_choosers(windows):
                continue
            self.act(windows)
            now = time.monotonic()
            if now >= next_check:
                next_check = now + 1.0
                answered = self.answer_time()
                self.slowest_answer_s = max(self.slowest_answer_s, answered)
                if answered > HANG_S:
                    self.findings.append(f"hang: the program took {answered:.1f} s to answer after {self.events} events")
                rss = resident_kb(self.program.process.pid)
                self.rss_peak_kb = max(self.rss_peak_kb, rss)
                if not self.rss_base_kb and now >= rss_base_at:
                    self.rss_base_kb = rss
        self.check_alive()
        rss_end = resident_kb(self.program.process.pid) if self.program.running() else 0
        # A preview or a batch holds pictures for a while: growth counts when it is large.
        if self.rss_base_kb and rss_end > 2 * self.rss_base_kb + 200 * 1024:
            self.findings.append(f"memory: {self.rss_base_kb // 1024} MB after the first minute, "
                                 f"{rss_end // 1024} MB at the end")
        self.rss_end_kb = rss_end
        return self.report(seconds)

    def report(self, seconds):
        return (f"monkey: seed {self.seed}, {seconds:.0f} s, {self.events} events, {self.starts} starts "
                f"({self.exits} exits clicked), {self.closed_choosers} choosers closed unused, slowest answer "
                f"{self.slowest_answer_s:.2f} s, resident {self.rss_base_kb // 1024} MB after the first minute, "
                f"{self.rss_peak_kb // 1024} MB at most, {self.rss_end_kb // 1024} MB at the end; findings: "
                + ("; ".join(self.findings) if self.findings else "none"))


def monkey_environment(program):
    """The stand-ins first in PATH, and no system bus: a power-off reaches nothing real."""
    folder, log = install_stand_ins(program.home)
    program.extra_env = {"PATH": folder + os.pathsep + os.environ.get("PATH", ""),
                         "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=" + os.path.join(program.home, "no-system-bus")}
    return log


def main():
    """monkey.py QUILLMAR DATA_FOLDER WORK_FOLDER SECONDS SEED (on a private session bus)."""
    import sys
    from desktop import Program, XSession
    from quillmar_e2e import make_media
    built_program, data_folder, work, seconds, seed = sys.argv[1:6]
    os.makedirs(work, exist_ok=True)
    x = XSession(work)
    program = None
    try:
        x.start()
        media = make_media(os.path.join(work, "media"))
        program = Program(work, built_program, data_folder)
        stand_in_log = monkey_environment(program)
        monkey = Monkey(program, [media["a"], media["b"], media["c"]], int(seed), work)
        print(monkey.run(float(seconds)), flush=True)
        if os.path.exists(stand_in_log):
            with open(stand_in_log) as f:
                print("monkey: requests the stand-ins noted: " + "; ".join(sorted(set(f.read().split("\n")) - {""})))
        return 1 if monkey.findings else 0
    except StepFailed as e:
        print(f"monkey: FAILED: {e}", flush=True)
        return 1
    finally:
        if program:
            program.kill()
        x.stop()


if __name__ == "__main__":
    raise SystemExit(main())
