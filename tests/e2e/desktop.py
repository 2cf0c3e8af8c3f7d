# SPDX-License-Identifier: GPL-3.0-or-later
"""What the end-to-end suite drives the desktop program with: a private X server and window
manager, the program started as a user starts it, real X input (xdotool) at a control's place on
the screen, and the accessibility bus (AT-SPI) to find controls and read what they show.

Every wait is on a condition, polled until a generous limit: the suite runs on loaded machines."""
import os
import shutil
import signal
import subprocess
import time

import pyatspi

# A limit, not a pace: a condition that holds ends the wait at once.
WAIT_S = 90


class StepFailed(AssertionError):
    pass


def wait_for(condition, what, timeout=WAIT_S):
    """Polls condition() until it returns something true, and returns that; fails naming what."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as e:  # an object that went away while it was read: try again
            last_error = e
        if time.monotonic() > deadline:
            raise StepFailed(f"timed out waiting for {what}" + (f" (last error: {last_error})" if last_error else ""))
        time.sleep(0.1)


class XSession:
    """Xvfb on a free display and openbox on it; stopped by stop()."""

    def __init__(self, work):
        self.work = work
        self.xvfb = None
        self.wm = None

    def start(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24",
                                      "-nolisten", "tcp"], pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.work, "xvfb.log"), "w"))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            display = pipe.readline().strip()  # written once the server accepts clients
        if not display:
            raise StepFailed("Xvfb did not start; see xvfb.log")
        os.environ["DISPLAY"] = ":" + display
        self.wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                                   stderr=open(os.path.join(self.work, "openbox.log"), "w"))
        wait_for(self._wm_running, "the window manager")

    @staticmethod
    def _wm_running():
        # openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the screen.
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
        return "window id" in out

    def stop(self):
        for p in (self.wm, self.xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()


class Program:
    """The desktop program installed the way `cmake --install` lays it out (bin/ beside
    share/quillmar), with a home folder of its own; an installed program keeps its settings in
    the user's configuration folder."""

    def __init__(self, work, built_program, data_folder):
        self.root = os.path.join(work, "install")
        self.bin = os.path.join(self.root, "bin")
        self.home = os.path.join(work, "home")
        # Every run starts as a first start: no settings, no output, no journal.
        for folder in (self.root, self.home):
            shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(self.bin, exist_ok=True)
        os.makedirs(self.home, exist_ok=True)
        shutil.copy2(built_program, os.path.join(self.bin, "quillmar"))
        shutil.copytree(data_folder, os.path.join(self.root, "share", "quillmar"), dirs_exist_ok=True)
        self.settings_file = os.path.join(self.home, ".config", "quillmar", "quillmar.ini")
        self.process = None
        self.log = open(os.path.join(work, "quillmar.log"), "a")
        # Set before start(): more of the environment (the monkey's stand-in commands).
        self.extra_env = {}

    def start(self, files):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_STATE_HOME": os.path.join(self.home, ".local", "state"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "runtime"),
            "QT_QPA_PLATFORM": "xcb",
            # Qt talks to the accessibility bus even where no screen reader asked for it.
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "SDL_AUDIODRIVER": env.get("SDL_AUDIODRIVER", "dummy"),
        })
        env.update(self.extra_env)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        # Started in its home: a file chooser opens there.
        self.process = subprocess.Popen([os.path.join(self.bin, "quillmar")] + list(files), env=env,
                                        stdout=self.log, stderr=self.log, cwd=self.home)
        # A program that ends before it shows is a finding of its own, not a slow bus.
        found = wait_for(lambda: self._find_app() or self.process.poll() is not None,
                         "the program on the accessibility bus")
        if found is True:
            self.log.flush()
            raise StepFailed(f"the program ended with status {self.process.returncode} before it showed "
                             f"(see {self.log.name})")
        self.app = found
        return self.app

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None:
                continue
            try:
                if app.name == "quillmar" and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def wait_exit(self, what, timeout=WAIT_S):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise StepFailed(f"the program did not end after {what}")

    def visible_windows(self):
        """The program's mapped X windows (menus and pop-ups included)."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                             capture_output=True, text=True).stdout
        return set(out.split())

    def signal(self, number=signal.SIGTERM):
        self.process.send_signal(number)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()


# ---- The accessibility tree ---------------------------------------------------------------

def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def children(node):
    try:
        count = node.childCount
    except Exception:
        return []
    result = []
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            result.append(child)
    return result


def nodes(root, only_showing=True, max_depth=30):
    """Every node under root, breadth first; hidden branches are left out unless asked for."""
    queue = [(root, 0)]
    while queue:
        node, depth = queue.pop(0)
        yield node
        if depth < max_depth:
            for child in children(node):
                if not only_showing or showing(child):
                    queue.append((child, depth + 1))


def find_all(root, role=None, name=None, only_showing=True):
    found = []
    for node in nodes(root, only_showing):
        try:
            if role is not None and node.getRoleName() != role:
                continue
            if name is not None and (name(node.name) if callable(name) else node.name != name):
                continue
        except Exception:
            continue
        found.append(node)
    return found


def find(root, role=None, name=None, what=None, only_showing=True, timeout=WAIT_S):
    """The first node under root of that role and name (a text or a test on the name), waited for."""
    label = what or f"{role or 'a node'} '{name}'"
    return wait_for(lambda: next(iter(find_all(root, role, name, only_showing)), None), label, timeout)


def window(app, title, role=None, timeout=WAIT_S):
    """A shown top-level window of the program by its title (exact, or a test on it)."""
    def match():
        for w in children(app):
            try:
                if role and w.getRoleName() != role:
                    continue
                if (title(w.name) if callable(title) else w.name == title) and showing(w):
                    return w
            except Exception:
                continue
        return None
    return wait_for(match, f"the window '{title}'", timeout)


def described(root, description, role="label", timeout=WAIT_S):
    """A shown control by its accessible description (value labels: their name is their text)."""
    def match():
        for node in find_all(root, role):
            try:
                if node.description == description:
                    return node
            except Exception:
                continue
        return None
    return wait_for(match, f"the {role} described '{description}'", timeout)


def text_of(node):
    try:
        return node.queryText().getText(0, -1)
    except NotImplementedError:
        return node.name


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def table_cell(table, row, column):
    return table.queryTable().getAccessibleAt(row, column).name


def table_rows(table):
    return table.queryTable().nRows


# ---- Real input ---------------------------------------------------------------------------

def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def click_at(x, y, button=1, double=False):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", "--repeat", 2 if double else 1, button)


def click(node, fx=0.5, fy=0.5, button=1, double=False):
    """A mouse click at a place inside the control (fractions of its width and height)."""
    wait_for(lambda: showing(node) and extents(node)[2] > 0, f"'{node.name}' on the screen")
    x, y, w, h = extents(node)
    click_at(x + int(w * fx), y + int(h * fy), button, double)


def key(*keys):
    xdotool("key", "--clearmodifiers", *keys)
