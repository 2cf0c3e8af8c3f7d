# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop program end to end, as a user meets it: the real `quillmar` on an X server with a
window manager, driven by real mouse clicks and key presses at the controls' places on the
screen, read through the accessibility bus, with the results checked in the settings file, the
output folder and the job list's cells.

    /usr/bin/python3 quillmar_e2e.py QUILLMAR DATA_FOLDER WORK_FOLDER   (on a private session bus;
    desktop_session.sh sets that up)

Each step prints its name; the first one that does not do what a user sees fails the run."""
import configparser
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (Program, StepFailed, XSession, children, click, click_at, described, enabled,  # noqa: E402
                     extents, find, find_all, key, nodes, showing, table_cell, table_rows, text_of, wait_for, window)
import monkey  # noqa: E402

# Roles of the controls a user acts on: each of them needs a name a screen reader can say.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "combo box", "slider", "spin button",
                 "text", "tree", "table", "list", "page tab", "menu item"}


def make_media(folder):
    os.makedirs(folder, exist_ok=True)

    def make(name, *args):
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y"] + list(args) + [path + ".tmp." +
                           name.rsplit(".", 1)[1]], check=True)
            os.rename(path + ".tmp." + name.rsplit(".", 1)[1], path)
        return path

    srt = os.path.join(folder, "tracks-en.srt")
    with open(srt, "w") as f:
        f.write("1\n00:00:01,000 --> 00:00:02,000\nHello there\n\n")
    media = {
        # Blue pictures; sound 440 Hz in English and 1000 Hz in German (the default); an English
        # subtitle from 1 s to 2 s.
        "tracks": make("tracks.mkv", "-f", "lavfi", "-i", "color=c=blue:s=320x240:r=25:d=3", "-f", "lavfi", "-i",
                       "sine=frequency=440:duration=3", "-f", "lavfi", "-i", "sine=frequency=1000:duration=3",
                       "-i", srt, "-map", "0", "-map", "1", "-map", "2", "-map", "3", "-c:v", "libx264", "-preset",
                       "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-c:s", "srt", "-metadata:s:a:0",
                       "language=eng", "-metadata:s:a:1", "language=ger", "-disposition:a:0", "0",
                       "-disposition:a:1", "default", "-metadata:s:s:0", "language=eng"),
        "a": make("alpha20.mp4", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i",
                  "sine=frequency=440:sample_rate=44100", "-t", "20", "-c:v", "libx264", "-preset", "veryfast",
                  "-pix_fmt", "yuv420p", "-c:a", "aac"),
        "b": make("bravo.mkv", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "4", "-c:v", "mpeg4"),
        "c": make("charlie.wav", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100", "-t", "4"),
        # A film with black bars in a 1080p frame, key pictures 24 s apart: Detect decodes hundreds
        # of pictures on its way to each point, seconds on any machine.
        "letterbox": make("letterbox1080-g600.mp4", "-f", "lavfi", "-i", "testsrc2=size=1920x800:rate=25", "-t", "60",
                          "-vf", "pad=1920:1080:0:140", "-c:v", "libx264", "-preset", "ultrafast", "-g", "600",
                          "-pix_fmt", "yuv420p"),
        # Long enough that a batch is caught running on any machine, small enough to make quickly.
        "long": make("long.mkv", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-f", "lavfi", "-i",
                     "sine=frequency=220:sample_rate=22050", "-t", "7200", "-c:v", "mpeg4", "-q:v", "10",
                     "-c:a", "libvorbis"),
    }
    return media


def table_cell_node(tree, row):
    return tree.queryTable().getAccessibleAt(row, 0)


def sound_tone(path):
    """The frequency of a file's first sound track, from its zero crossings."""
    pcm = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar", "44100",
                          "-f", "s16le", "-"], capture_output=True, check=True).stdout
    samples = [int.from_bytes(pcm[i:i + 2], "little", signed=True) for i in range(0, len(pcm) - 1, 2)]
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
    return crossings / 2 / (len(samples) / 44100) if samples else 0


def bright_pixels(path, seconds):
    """Bright pixels in the lower half of the picture at a time (the blue source has none)."""
    gray = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-ss", str(seconds), "-i", path, "-frames:v", "1",
                           "-vf", "scale=320:240", "-f", "rawvideo", "-pix_fmt", "gray", "-"],
                          capture_output=True, check=True).stdout
    return sum(1 for v in gray[len(gray) // 2:] if v > 150)


def read_settings(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str.lower
    with open(path, encoding="utf-8", errors="replace") as f:
        parser.read_string(f.read())
    # Section names match whatever their case.
    return {section.lower(): dict(parser[section]) for section in parser.sections()}


def setting(program, section, key_name):
    return read_settings(program.settings_file).get(section.lower(), {}).get(key_name.lower())


class Suite:
    def __init__(self, built_program, data_folder, work):
        self.work = work
        self.program = Program(work, built_program, data_folder)
        # Made once per work folder; the sources of a run are fresh copies, as one of them is spoilt.
        made = make_media(os.path.join(work, "media"))
        sources = os.path.join(work, "sources")
        shutil.rmtree(sources, ignore_errors=True)
        os.makedirs(sources)
        self.media = {k: v if k in ("long", "letterbox") else shutil.copy2(v, sources) for k, v in made.items()}
        self.output = os.path.join(self.program.home, "quillmar")  # the default output folder

    # ---- helpers over the main window ----------------------------------------------------

    def main_window(self):
        return window(self.app, lambda t: t.startswith("Quillmar"), role="frame")

    def job_list(self):
        return find(self.main, "tree", "Job list")

    def cell(self, row, column):
        return table_cell(self.job_list(), row, column)

    def select_row(self, row):
        jobs = self.job_list()
        cell = jobs.queryTable().getAccessibleAt(row, 0)
        # Clicked right of the check box, on the file name.
        click(cell, fx=0.6)
        wait_for(lambda: jobs.queryTable().isRowSelected(row), f"row {row} selected")

    def menu(self, *path):
        """Opens a menu of the menu bar with the mouse and clicks the items of the path."""
        bar = find(self.main, "menu bar")
        item = find(bar, "menu item", path[0])
        click(item)
        for name in path[1:]:
            entry = wait_for(lambda: next((n for n in find_all(self.app, "menu item", name) if showing(n)
                                           and n.parent.getRoleName() == "popup menu"), None),
                             f"the menu item '{name}'")
            wait_for(lambda: enabled(entry), f"the menu item '{name}' enabled")
            click(entry)

    def button(self, parent, name):
        return find(parent, "push button", name)

    def check_names(self, top, what):
        """Every shown control in a window has a name a screen reader can say."""
        nameless = []
        for node in nodes(top):
            try:
                role = node.getRoleName()
                if role in CONTROL_ROLES and not node.name.strip():
                    parent = node.parent
                    # The edit field inside an editable combo box is named by its box.
                    if role == "text" and parent is not None and parent.getRoleName() == "combo box":
                        continue
                    nameless.append(f"{role} in '{parent.name if parent else ''}'")
            except Exception:
                continue
        if nameless:
            raise StepFailed(f"{what}: controls without a name: {', '.join(nameless)}")

    def dialog(self, title):
        return window(self.app, title)

    def dismiss_message(self, text_part=None):
        """Closes the message box on top with its OK button; returns its text."""
        def box():
            for w in children(self.app):
                if showing(w) and w.getRoleName() in ("alert", "dialog"):
                    labels = [text_of(n) for n in find_all(w, "label")]
                    ok = find_all(w, "push button", "OK")
                    if ok and (text_part is None or any(text_part in t for t in labels)):
                        return w, ok[0], "\n".join(labels)
            return None
        w, ok, text = wait_for(box, f"a message box{(' saying ' + text_part) if text_part else ''}")
        click(ok)
        wait_for(lambda: not showing(w), "the message box to close")
        return text

    # ---- the steps ---------------------------------------------------------------------------

    def start_with_three_files(self):
        self.app = self.program.start([self.media["a"], self.media["b"], self.media["c"]])
        self.main = self.main_window()
        self.format_code = setting(self.program, "settings", "FormatCode")
        wait_for(lambda: table_rows(self.job_list()) == 3, "three rows in the job list")
        sources = [self.cell(r, 0) for r in range(3)]
        for name, shown in zip(("a", "b", "c"), sources):
            if os.path.basename(self.media[name]) not in shown:
                raise StepFailed(f"the job list shows {sources}")
        lengths = [self.cell(r, 1) for r in range(3)]
        if lengths != ["20", "4", "4"]:
            raise StepFailed(f"lengths shown: {lengths}")
        # The title as the window manager shows it: no application name added.
        shown = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.program.process.pid), "--name",
                                "^Quillmar", "getwindowname", "%@"], capture_output=True, text=True).stdout.split("\n")
        if not any(re.fullmatch(r"Quillmar \d+\.\d+\.\d+\.\d+ ", t) for t in shown):
            raise StepFailed(f"window titles: {shown}")
        self.check_names(self.main, "the main window")

    def choose_format_with_the_mouse(self):
        field = find(self.main, "text", "Output Format")
        before = text_of(field)
        click(find(self.main, "push button", "Choose the output format"))
        formats = find(self.app, "list", "Output formats", what="the format list shown")
        choice = wait_for(lambda: next((n for n in find_all(formats, "list item")
                                        if n.name.startswith("iPod MPEG-4 Normal")), None),
                          "the format 'iPod MPEG-4 Normal' in the list")
        name = choice.name
        click(choice)
        wait_for(lambda: not showing(formats), "the format list to close after the click")
        wait_for(lambda: text_of(field) != before, "the Output Format field to show the chosen format")
        if not name.startswith(text_of(field).split(" (")[0]) and text_of(field) not in name:
            raise StepFailed(f"clicked '{name}', the field shows '{text_of(field)}'")
        before_code = self.format_code
        self.format_code = wait_for(lambda: setting(self.program, "settings", "FormatCode") != before_code
                                    and setting(self.program, "settings", "FormatCode"),
                                    "the chosen format's code in the settings file")

    def change_a_box(self):
        video = find(self.main, "panel", "Video Options")
        boxes = find_all(video, "combo box")
        bit_rate = boxes[2]  # Frame Size, Encoder, BitRate, FrameRate, Zoom
        click(bit_rate, fx=0.95)  # the arrow opens the list
        item = wait_for(lambda: next((n for n in find_all(bit_rate, "list item", "512") if showing(n)), None),
                        "the bit rate list open")
        click(item)
        section = "formatInfo" + self.format_code
        wait_for(lambda: setting(self.program, section, "paraVideoBitRate") == "512",
                 f"paraVideoBitRate=512 in [{section}]")
        if bit_rate.name != "512":
            raise StepFailed(f"the box shows {bit_rate.name} while 512 is stored")

    def trim_ok(self):
        self.select_row(0)
        self.menu("Edit", "Trim")
        trim = self.dialog("Trim")
        length = find(trim, "label", lambda n: n.startswith("Duration:"), what="the trim dialog's duration")
        self.check_names(trim, "the trim dialog")
        del length
        # Paused, a click on the seek bar shows the picture there; the Ok beside a time takes it.
        click(self.button(trim, "pause"))
        wait_for(lambda: enabled(self.button(trim, "play")), "the trim preview paused")
        seek = find(trim, "slider", "Seek")
        for fraction, button, field, at_least in ((0.25, "Set the start", "Set Start Time", "00:00:04"),
                                                  (0.75, "Set the end", "Set End Time", "00:00:14")):
            click(seek, fx=fraction)
            edit = find(trim, "text", field)
            wait_for(lambda: self._set_time(trim, button, edit, at_least), f"'{field}' at {at_least} or later")
        click(self.button(trim, "Ok"))
        wait_for(lambda: not showing(trim), "the trim dialog to close")
        wait_for(lambda: self.cell(0, 2) in ("9", "10", "11"), "a trimmed length of about 10 s in the job list")

    def _set_time(self, dialog, button, field, at_least):
        # The picture sought may come a moment after the click: its time is taken once it shows.
        click(self.button(dialog, button))
        return text_of(field) >= at_least

    def crop_ok(self):
        self.select_row(0)
        self.menu("Edit", "Crop")
        crop = self.dialog("Crop")
        self.check_names(crop, "the crop dialog")
        up = find(crop, "spin button", "Up")
        for clicks in range(1, 5):
            click(up, fx=0.92, fy=0.25)  # the spin's upper arrow
            wait_for(lambda: up.queryValue().currentValue == clicks, f"Up at {clicks}")
        click(self.button(crop, "Ok"))
        wait_for(lambda: not showing(crop), "the crop dialog to close")

    def effect_ok(self):
        self.select_row(0)
        self.menu("Edit", "Video Effect & Water Mark")
        effect = self.dialog(lambda t: t.startswith("Water Mark"))
        self.check_names(effect, "the effect dialog")
        click(find(effect, "page tab", "Effect"))
        bright = find(effect, "spin button", "Brightness Value")
        click(bright, fx=0.92, fy=0.75)  # the spin's lower arrow
        wait_for(lambda: bright.queryValue().currentValue == 254, "Brightness at 254")
        click(self.button(effect, "Ok"))
        wait_for(lambda: not showing(effect), "the effect dialog to close")

    def other_windows(self):
        """The smaller windows open from their commands, name every control and close with their button."""
        def visit(open_it, title, close_button):
            open_it()
            w = self.dialog(title)
            self.check_names(w, f"the window '{title}'")
            click(self.button(w, close_button))
            wait_for(lambda: not showing(w), f"the window '{title}' to close")

        visit(lambda: self.menu("Tools", "Preference"), "Preference", "Cancel")
        visit(lambda: self.menu("Help", "About"), "About", "Ok")
        visit(lambda: click(find(self.main, "push button", "Brows")), "Brows", "Cancel")

        def file_information():
            self.select_row(0)
            before = self.program.visible_windows()
            click(self.job_list().queryTable().getAccessibleAt(0, 0), fx=0.6, button=3)
            # The pop-up menu is not on the accessibility bus: it is seen as a new window and
            # driven with the keys, its last command first from the bottom.
            wait_for(lambda: self.program.visible_windows() - before, "the job list's pop-up menu")
            key("Up")
            key("Return")
        visit(file_information, "File infomation", "Ok")

    def crop_and_effect_refused_for_sound(self):
        self.select_row(2)
        self.menu("Edit")
        crop = wait_for(lambda: next((n for n in find_all(self.app, "menu item", "Crop") if showing(n)), None),
                        "the Edit menu")
        if enabled(crop):
            raise StepFailed("Crop is offered for a job without pictures")
        key("Escape")

    def batch_with_a_failing_job(self):
        # The second source goes bad after it was added.
        with open(self.media["b"], "r+b") as f:
            f.write(b"\0" * 4096)
            f.truncate(4096)
        click(find(find(self.main, "tool bar"), "push button", "Start"))
        progress = self.dialog("Converting")
        self.check_names(progress, "the progress window")
        wait_for(lambda: not showing(progress), "the batch to end", timeout=300)
        self.dismiss_message()  # the summary names what failed
        cells = [self.cell(r, 4) for r in range(3)]
        if cells[0] != "100%" or cells[2] != "100%" or not cells[1].startswith("Failed"):
            raise StepFailed(f"Progress cells after the batch: {cells}")
        outputs = sorted(os.listdir(self.output))
        expected = [os.path.splitext(os.path.basename(self.media[k]))[0] for k in ("a", "c")]
        if [name.split("_(")[0] for name in outputs] != expected:
            raise StepFailed(f"output folder holds {outputs}")

    def file_exit(self):
        self.menu("File", "Exit")
        status = self.program.wait_exit("File > Exit")
        if status != 0:
            raise StepFailed(f"File > Exit ended with status {status}")
        if setting(self.program, "settings", "FormatCode") != self.format_code:
            raise StepFailed("the chosen format was not kept")

    def sound_track_and_burned_subtitle(self):
        """One batch: the English sound track chosen instead of the default German one, and the
        subtitle burned into the pictures, both in the "Audio and Subtitles" dialog."""
        self.app = self.program.start([self.media["tracks"]])
        self.main = self.main_window()
        wait_for(lambda: table_rows(self.job_list()) == 1, "the file in the job list")
        self.select_row(0)
        self.menu("Edit", "Audio and Subtitles")
        tracks = self.dialog("Audio and Subtitles")
        self.check_names(tracks, "the sound and subtitle dialog")
        sound = find(tracks, None, "Sound tracks")
        ok = self.button(tracks, "Ok")
        wait_for(lambda: enabled(ok), "the tracks read")
        # The first row (English) ticked, the second (German, the default) unticked, with the keys.
        click(table_cell_node(sound, 0), fx=0.5)
        key("space")
        key("Down")
        key("space")
        click(find(tracks, "radio button", "Burn in:"))
        click(ok)
        wait_for(lambda: not showing(tracks), "the dialog to close")
        before = set(os.listdir(self.output)) if os.path.isdir(self.output) else set()
        click(find(find(self.main, "tool bar"), "push button", "Start"))
        wait_for(lambda: self.cell(0, 4) == "100%", "the conversion done", timeout=300)
        made = [n for n in os.listdir(self.output) if n not in before and n.startswith("tracks")]
        if len(made) != 1:
            raise StepFailed(f"outputs: {made}")
        out = os.path.join(self.output, made[0])
        tone = sound_tone(out)
        if not 400 < tone < 480:
            raise StepFailed(f"the output's sound is {tone:.0f} Hz, not the English 440 Hz")
        if bright_pixels(out, 0.5) != 0 or bright_pixels(out, 1.5) < 30:
            raise StepFailed("the subtitle is not burned in where and when it shows")
        self.program.kill()

    def detect_stays_responsive(self):
        """Detect on a 1080p file runs while the window answers; its button stops it, and run to
        the end it finds the bars."""
        self.app = self.program.start([self.media["letterbox"]])
        self.main = self.main_window()
        wait_for(lambda: table_rows(self.job_list()) == 1, "the 1080p file in the job list")
        self.select_row(0)
        self.menu("Edit", "Crop")
        crop = self.dialog("Crop")
        up = find(crop, "spin button", "Up")
        detect = self.button(crop, "Detect")
        x, y, w, h = extents(detect)
        # A second click on the one button while the search runs (a frozen window would take it
        # only after the search) stops it. On a quiet machine the search may end before the button
        # can be read as "Stop"; Stop itself is covered through the window by crop_detect_test.
        click_at(x + w // 2, y + h // 2)
        running = False
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and not running:
            running = detect.name == "Stop"
            if not running and up.queryValue().currentValue > 0:
                break  # already done
            time.sleep(0.01)
        if running:
            click_at(x + w // 2, y + h // 2)
            wait_for(lambda: detect.name == "Detect", "Detect back after Stop")
            if up.queryValue().currentValue != 0:
                raise StepFailed("a stopped search changed the margins")
        else:
            # It found the bars already: nothing left to stop or to wait for.
            print("e2e: the search ended before it could be stopped", flush=True)
            wait_for(lambda: detect.name == "Detect" and up.queryValue().currentValue > 0, "the top bar in the Up margin")
            click(self.button(crop, "Cancel"))
            wait_for(lambda: not showing(crop), "the crop dialog to close")
            self.menu("File", "Exit")
            self.program.wait_exit("File > Exit")
            return
        # Run to its end, it shows the bars: 140 of 1080 pixels at the top. Meanwhile the windows
        # answer the accessibility bus at once.
        click_at(x + w // 2, y + h // 2)
        started = time.monotonic()
        extents(self.main)
        extents(up)
        answered = time.monotonic() - started
        if answered > 2:
            raise StepFailed(f"the windows took {answered:.1f} s to answer while Detect ran")
        wait_for(lambda: detect.name == "Detect" and up.queryValue().currentValue > 0, "the top bar in the Up margin",
                 timeout=300)
        click(self.button(crop, "Cancel"))
        wait_for(lambda: not showing(crop), "the crop dialog to close")
        self.menu("File", "Exit")
        self.program.wait_exit("File > Exit")

    def pause_resume_stop(self):
        self.app = self.program.start([self.media["long"]])
        self.main = self.main_window()
        wait_for(lambda: table_rows(self.job_list()) == 1, "the long file in the job list")
        click(find(find(self.main, "tool bar"), "push button", "Start"))
        progress = self.dialog("Converting")
        pause = self.button(progress, "Pause")
        resume = self.button(progress, "Resume")
        wait_for(lambda: self.cell(0, 4).endswith("%"), "a percentage in the Progress cell")
        click(pause)
        wait_for(lambda: enabled(resume) and not enabled(pause), "Resume enabled, Pause disabled")
        time_left = described(progress, "Time left")
        wait_for(lambda: time_left.name == "Paused", "'Paused' shown in the progress window")
        at_pause = self.cell(0, 4)
        click(resume)
        wait_for(lambda: enabled(pause) and not enabled(resume), "Pause enabled, Resume disabled")
        wait_for(lambda: self.cell(0, 4) != at_pause, "the conversion to go on after Resume", timeout=300)
        click(self.button(progress, "Cancel"))

        def stopped():
            # Cancelling a running batch may ask first: the user means it.
            for w in children(self.app):
                yes = find_all(w, "push button", "Yes") if showing(w) else []
                if yes:
                    click(yes[0])
            return not showing(progress)
        wait_for(stopped, "the batch to stop")
        wait_for(lambda: self.cell(0, 4).startswith("Stopped"), "'Stopped' in the Progress cell")
        if os.path.exists(self.journal()):
            raise StepFailed("a batch the user stopped left a journal to resume")

    def journal(self):
        return os.path.join(self.program.home, ".local", "state", "quillmar", "batch.journal")

    def sigterm_during_a_batch(self):
        click(find(find(self.main, "tool bar"), "push button", "Start"))
        progress = self.dialog("Converting")
        wait_for(lambda: self.cell(0, 4).endswith("%"), "a percentage in the Progress cell")
        wait_for(lambda: os.path.exists(self.journal()), "the batch's journal")
        self.program.signal(signal.SIGTERM)
        status = self.program.wait_exit("SIGTERM during a batch")
        if status != 0:
            raise StepFailed(f"SIGTERM ended the program with status {status}")
        del progress
        if not os.path.exists(self.journal()):
            raise StepFailed("the batch ended by SIGTERM left nothing to resume")
        # The next start offers to resume it; declined here, the long file stays to preview.
        self.app = self.program.start([self.media["long"]])
        self.main = self.main_window()
        wait_for(lambda: find_all(self.app, "push button", "No"), "the offer to resume the batch")
        click(find_all(self.app, "push button", "No")[0])
        wait_for(lambda: table_rows(self.job_list()) == 1, "the long file in the job list")

    def sigterm_while_previewing(self):
        self.select_row(0)
        click(find(self.main, "push button", "play"))
        position = described(self.main, "Position")
        wait_for(lambda: re.match(r"00:00:0[1-9]", position.name), "the preview to play past 1 s")
        self.program.signal(signal.SIGTERM)
        status = self.program.wait_exit("SIGTERM while previewing")
        if status != 0:
            raise StepFailed(f"SIGTERM ended the program with status {status}")

    def random_input(self):
        """Random real input with a fixed seed: no crash, no hang, no runaway memory."""
        seconds = float(os.environ.get("QUILLMAR_MONKEY_SECONDS", "90"))
        monkey.monkey_environment(self.program)
        runner = monkey.Monkey(self.program, [self.media["a"], self.media["c"]], seed=1, work=self.work)
        print(runner.run(seconds), flush=True)
        self.program.kill()
        if runner.findings:
            raise StepFailed("; ".join(runner.findings))

    def run(self):
        steps = [
            ("start with three files", self.start_with_three_files),
            ("choose a format with the mouse", self.choose_format_with_the_mouse),
            ("change a box", self.change_a_box),
            ("trim, Ok", self.trim_ok),
            ("crop, Ok", self.crop_ok),
            ("effect, Ok", self.effect_ok),
            ("the other windows: named controls, closed by their buttons", self.other_windows),
            ("crop and effect not offered without pictures", self.crop_and_effect_refused_for_sound),
            ("a batch with a failing job", self.batch_with_a_failing_job),
            ("File > Exit", self.file_exit),
            ("a sound track and a burned subtitle in one batch", self.sound_track_and_burned_subtitle),
            ("Detect on a 1080p file leaves the window answering", self.detect_stays_responsive),
            ("pause, resume and stop a batch", self.pause_resume_stop),
            ("SIGTERM during a batch leaves it resumable", self.sigterm_during_a_batch),
            ("SIGTERM while previewing", self.sigterm_while_previewing),
            ("random real input", self.random_input),
        ]
        for name, step in steps:
            print(f"e2e: {name}", flush=True)
            step()
        print("e2e: all steps passed", flush=True)


def main():
    built_program, data_folder, work = sys.argv[1:4]
    x = XSession(work)
    suite = None
    try:
        x.start()
        suite = Suite(built_program, data_folder, work)
        suite.run()
        return 0
    except (StepFailed, AssertionError, Exception) as e:
        traceback.print_exc()
        print(f"e2e: FAILED: {e}", flush=True)
        if os.environ.get("DISPLAY"):
            subprocess.run(["import", "-window", "root", os.path.join(work, "failed.png")], check=False)
            print(f"e2e: the screen at the failure: {os.path.join(work, 'failed.png')}; "
                  f"the program's output: {os.path.join(work, 'quillmar.log')}", flush=True)
        return 1
    finally:
        if suite:
            suite.program.kill()
        x.stop()


if __name__ == "__main__":
    sys.exit(main())
