#!/usr/bin/env python3
"""Whole runs of the built programs from their command line, on a virtual display.

Usage: command_line_test.py <PlexaStudio> <PlexaStudioSimulated> <output folder>
Run it inside an X server of its own (ctest starts it under xvfb-run -noreset).
Every start gets a fresh HOME and TMPDIR; the output folder keeps a screenshot.
"""
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11_client import X11, window_named  # noqa: E402
from desktop import ScratchRun, first_run_in  # noqa: E402

TITLE = "Velkoran Plexa Studio 1.1.27"
NO_PORT = b"Velkoran MIDI portu yok\r\n"
START_TIMEOUT = 60  # seconds; generous for a busy machine
QUIT_TIMEOUT = 20
STUDIO = SIMULATED = OUTPUT = None

# The song of the simulated runs: three one-bar sections in 3/4, the last one
# looped, a different chord on every beat. Roots in song order, the loop repeating.
SONG = """ZSNG1
name=Vals
tempo=150
mode=auto
meter=3/4
loop=3
[MainA] C:1 D:1 E:1
[MainB] F:1 G:1 A:1
[MainC] B:1 C#:1 D#:1
"""
SONG_ROOTS = [0, 2, 4, 5, 7, 9, 11, 1, 3] + [11, 1, 3] * 20


ORANGE = (0xf5, 0x9e, 0x0b)  # the colour of an error in the status line
STATUS_HEIGHT = 22  # the status line is the window's bottom strip
BIG_FILE = 3 << 30  # a sparse file far past any song, yet cheap to make
MEMORY_BOUND = 1 << 30  # peak resident bytes; reading such a file whole would pass it


NO_HEADER = "ZSNG1 başlığı yok"
TOO_LARGE = "dosya çok büyük (sınır 32 MB)"


def unreadable_songs(folder):
    """(name shown in messages, path, message) of paths that exist but cannot be read as a song."""
    fifo = os.path.join(folder, "pipe.zsng")
    os.mkfifo(fifo)
    big = os.path.join(folder, "big.zsng")
    with open(big, "wb") as f:
        f.write(b"ZSNG1\n[MainA] C\n")
        f.truncate(BIG_FILE)
    return [("pipe.zsng", fifo, NO_HEADER), ("zero", "/dev/zero", NO_HEADER), ("big.zsng", big, TOO_LARGE)]


def peak_resident_bytes(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return 0


def status_line_pixels(window):
    """The RGB pixels of the window's status line, from a screenshot."""
    shot = subprocess.run(["import", "-window", hex(window), "-depth", "8", "ppm:-"], capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", shot)
    if header is None:
        return []
    width, height, data = int(header.group(1)), int(header.group(2)), shot[header.end():]
    start = (height - STATUS_HEIGHT) * width * 3
    return [tuple(data[i:i + 3]) for i in range(start, min(len(data), height * width * 3), 3)]


def shows_an_error(window):
    return any(all(abs(a - b) <= 24 for a, b in zip(pixel, ORANGE)) for pixel in status_line_pixels(window))


def long_song(sections, row=lambda i: "Am G:2 F:1 E7:1"):
    """A valid song of many sections (row(i) the chords of the i-th), far more than the device holds."""
    names = ["MainA", "MainB", "Fill1", "MainC"]
    lines = ["ZSNG1", "name=Uzun", "meter=4/4"]
    lines += ["[%s] %s" % (names[i % len(names)], row(i)) for i in range(sections)]
    return "\n".join(lines) + "\n"


def mapped_window_of(pid):
    window = window_named(pid, TITLE)
    return window[0] if window else None


class Run(ScratchRun):
    """One start of a program in a scratch HOME, TMPDIR and working folder."""

    def __init__(self, program, arguments, folder, environment=None, **start_options):
        super().__init__(program, arguments, folder, environment or os.environ, **start_options)
        self.started = time.monotonic()

    def elapsed(self):
        return time.monotonic() - self.started

    def window(self):
        deadline = time.monotonic() + START_TIMEOUT
        seen = None
        while time.monotonic() < deadline and self.process.poll() is None:
            # The window is re-created while its style is set: take it when seen twice.
            window = mapped_window_of(self.process.pid)
            if window is not None and window == seen:
                return window
            seen = window
            time.sleep(0.3)
        return None

    def close(self, x11, window):
        # The request alone must do: nothing else wakes the program here.
        x11.close(window)
        return self.wait(QUIT_TIMEOUT)


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="plexa-cmdline-")
        self.runs = []

    def tearDown(self):
        for run in self.runs:
            run.kill()
        shutil.rmtree(self.folder, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def start(self, program, *arguments, environment=None, **start_options):
        run = Run(program, list(arguments), self.folder, environment, **start_options)
        self.runs.append(run)
        return run

    def assert_quits(self, run, code, timeout=QUIT_TIMEOUT):
        status = run.wait(timeout)
        self.assertIsNotNone(status, "still running after %d s\n%s" % (timeout, run.output()))
        if code == 0:
            self.assertEqual(status, 0, run.output())
        else:
            self.assertGreater(status, 0, "a failed dump must not end with success\n" + run.output())

    def assert_keeps_running_until_closed(self, run, seconds=2.0):
        window = run.window()
        self.assertIsNotNone(window, "no window\n" + run.output())
        time.sleep(seconds)
        self.assertIsNone(run.process.poll(), "ended by itself\n" + run.output())
        self.assertEqual(run.close(X11_DISPLAY, window), 0, run.output())


class WithoutDevicePorts(ProgramTest):
    """The program on this machine, which has no MIDI ports."""

    def test_the_answer_replaces_the_output_and_the_program_quits(self):
        self.write("out.txt", "an earlier, much longer dump\n" * 20)
        run = self.start(STUDIO, "--diag", "song.zsng", "out.txt", "2")
        self.assert_quits(run, 0)
        self.assertLess(run.elapsed(), QUIT_TIMEOUT)
        self.assertEqual(self.read("out.txt"), NO_PORT)
        self.assertFalse(os.path.exists(self.path("hang_report.txt")))

    def test_bad_diagnostic_command_lines_never_crash_or_hang(self):
        os.makedirs(self.path("outdir"))
        self.write("outdir/keep.txt", "keep")
        os.makedirs(self.path("emptydir"))
        self.write("notasong.zsng", b"\x00\xff garbage")
        rows = [
            # (arguments, exit code, the file that gets the answer or None)
            (["--diag", "song.zsng", "missing/out.txt", "2"], 1, None),
            (["--diag", "song.zsng", "outdir"], 1, None),
            (["--diag", "song.zsng", "emptydir", "2"], 1, None),
            (["--diag", "song.zsng", "a.txt", "2147483647"], 0, "a.txt"),
            (["--diag", "song.zsng", "b.txt", "2147483648"], 0, "b.txt"),
            (["--diag", "song.zsng", "c.txt", "-2147483649"], 0, "c.txt"),
            (["--diag", '"my song.zsng"', "'out file.txt'"], 0, "out file.txt"),
            (["--diag", "missing.zsng", "it's \"out\".txt"], 0, "it's \"out\".txt"),
            (["--diag", self.path("outdir"), self.path("d.txt")], 0, "d.txt"),
            (["--diag", "notasong.zsng", "e.txt", "x"], 0, "e.txt"),
        ]
        for arguments, code, answer in rows:
            with self.subTest(arguments=arguments):
                run = self.start(STUDIO, *arguments)
                self.assert_quits(run, code)
                if answer is not None:
                    self.assertEqual(self.read(answer), NO_PORT)
        self.assertFalse(os.path.exists(self.path("missing")))
        self.assertTrue(os.path.isdir(self.path("emptydir")))
        self.assertEqual(self.read("outdir/keep.txt"), b"keep")

    def test_arguments_that_open_nothing_leave_the_program_running(self):
        os.makedirs(self.path("folder"))
        self.write("song.zsng", SONG)
        self.write("notasong.zsng", b"\x00\xff garbage")
        rows = [
            ["song.zsng"],
            [self.path("missing.zsng")],
            [self.path("folder")],
            [self.path("notasong.zsng")],
            ["--diag", "song.zsng"],
            ["--DIAG", "song.zsng", "out.txt"],
        ]
        for arguments in rows:
            with self.subTest(arguments=arguments):
                self.assert_keeps_running_until_closed(self.start(STUDIO, *arguments))
        self.assertFalse(os.path.exists(self.path("out.txt")))


    def test_a_path_that_cannot_be_read_is_reported_and_the_window_answers(self):
        for name, path, _ in unreadable_songs(self.folder):
            with self.subTest(path=name):
                run = self.start(STUDIO, path)
                window = run.window()
                self.assertIsNotNone(window, "no window\n" + run.output())
                deadline = time.monotonic() + START_TIMEOUT
                while not shows_an_error(window) and time.monotonic() < deadline and run.process.poll() is None:
                    time.sleep(0.5)
                subprocess.run(["import", "-window", hex(window), os.path.join(OUTPUT, "unreadable-%s.png" % name)],
                               capture_output=True)
                self.assertTrue(shows_an_error(window), "no error in the status line")
                self.assertIsNone(run.process.poll(), "ended by itself\n" + run.output())
                self.assertLess(peak_resident_bytes(run.process.pid), MEMORY_BOUND)
                self.assertEqual(run.close(X11_DISPLAY, window), 0, run.output())


USER = 2004  # an ordinary user, without an account: the program needs none


def file_state(path):
    """Everything about a file a run must leave alone: its inode, rights, owner and bytes."""
    info = os.lstat(path)
    with open(path, "rb") as f:
        return info.st_ino, info.st_mode, info.st_uid, f.read()


class AsAnOrdinaryUser(ProgramTest):
    """The diagnostic run of a user who is not root, whose rights hold."""

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("starting the program as another user needs root")
        # The user's own folder, with a HOME the run may write and the display's key.
        os.chmod(self.folder, 0o755)
        home = self.path("home")
        for folder in (home, os.path.join(home, "tmp"), os.path.join(home, ".config"),
                       os.path.join(home, ".config", "Velkoran")):
            os.makedirs(folder, exist_ok=True)
            os.chown(folder, USER, USER)
        self.environment = dict(os.environ)
        if os.environ.get("XAUTHORITY"):
            key = os.path.join(home, ".Xauthority")
            shutil.copyfile(os.environ["XAUTHORITY"], key)
            os.chown(key, USER, USER)
            self.environment["XAUTHORITY"] = key
        os.chown(self.folder, USER, USER)
        os.makedirs(self.path("closed"))  # root's, which the user may not write

    def start_as_user(self, *arguments, **start_options):
        return self.start(STUDIO, *arguments, environment=self.environment, user=USER, group=USER, extra_groups=[],
                          **start_options)

    def output_file(self, name, rights):
        path = self.write(name, "an earlier dump, the user's own\n" * 4)
        os.chown(path, USER, USER)
        os.chmod(path, rights)
        return path

    def test_an_output_the_run_could_not_write_is_left_as_it_was(self):
        out = self.output_file("out.txt", 0o444)
        before = file_state(out)
        run = self.start_as_user("--diag", "song.zsng", "out.txt", "2")
        self.assert_quits(run, 1)
        self.assertTrue(os.path.exists(out), "the run removed a file it did not write")
        self.assertEqual(file_state(out), before)
        self.assertEqual(sorted(os.listdir(self.folder)), ["closed", "home", "out.txt", "program.log"])

    def test_a_writable_output_in_a_folder_the_user_may_not_write_is_written(self):
        out = self.output_file("closed/out.txt", 0o644)
        inode = os.lstat(out).st_ino
        run = self.start_as_user("--diag", "song.zsng", out, "2")
        self.assert_quits(run, 0)
        self.assertEqual(self.read("closed/out.txt"), NO_PORT)
        self.assertEqual(os.lstat(out).st_ino, inode)

    def test_past_the_file_size_limit_the_run_fails_and_the_output_stays(self):
        # Fewer bytes than the answer: the write fails, and the program must not die of it.
        out = self.output_file("out.txt", 0o644)
        before = file_state(out)
        limit = len(NO_PORT) - 5
        run = self.start_as_user("--diag", "song.zsng", "out.txt", "2",
                                 preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
        self.assert_quits(run, 1)
        self.assertEqual(file_state(out), before)


def dump_parts(text):
    """The tempo line, the log lines and the timing lines of a dump."""
    lines = text.split("\n")
    separator = lines.index("")
    timing = lines[separator + 1:]
    if timing and timing[-1] == "":
        timing.pop()
    return lines[0], lines[1:separator], timing


def chord_events(timing):
    """('B', beat), ('N', root) and ('P', root) in the order logged."""
    events = []
    for line in timing:
        if m := re.search(r"VURUS (\d+)", line):
            events.append(("B", int(m.group(1))))
        elif m := re.search(r">> akor HEMEN root=(\d+)", line):
            events.append(("N", int(m.group(1))))
        elif m := re.search(r">> akor SONRAKI VURUSA root=(\d+)", line):
            events.append(("P", int(m.group(1))))
    return events


class WithTheSimulatedDevice(ProgramTest):
    """The simulated build: a device behind the port named Velkoran Sim Arranger."""

    def test_a_run_plays_the_song_and_dumps_its_timing(self):
        self.write("song.zsng", SONG)
        run = self.start(SIMULATED, "--diag", "song.zsng", "out.txt", "4")
        self.assert_quits(run, 0, timeout=60)
        # 1200 + 400 + 4000 + 300 ms; timers may fire a little early, a busy machine only later.
        self.assertGreaterEqual(run.elapsed(), 5.7)
        self.assertFalse(os.path.exists(self.path("hang_report.txt")))

        raw = self.read("out.txt")
        self.assertNotIn(b"\r", raw)
        tempo, log, timing = dump_parts(raw.decode("utf-8"))
        self.assertEqual(tempo, "bpm=150", raw)
        for line in log:
            self.assertRegex(line, r"^\[\d{1,2}:\d\d:\d\d\] ")
        self.assertTrue(any(l.endswith("] Bağlandı: Velkoran Sim Arranger") for l in log), log)
        self.assertTrue(any("] .zsng yuklendi: song.zsng (3 bölüm)" in l for l in log), log)

        events = chord_events(timing)
        chords = [e for e in events if e[0] != "B"]
        self.assertTrue(chords, timing)
        self.assertEqual(chords[0], ("N", 0), "the first chord goes at once")
        beats = [e for e in events if e[0] == "B"]
        self.assertGreaterEqual(len(beats), 6, "150 BPM for 4 s")

        # Every later change goes as the chord for the next beat, once, between
        # the beat before it and its own beat, in the song's order.
        expected_roots = iter(SONG_ROOTS[1:])
        seen_beat = False
        since_beat = 0
        for kind, value in events:
            if kind == "B":
                seen_beat = True
                since_beat = 0
            elif kind == "P":
                self.assertTrue(seen_beat, "a next-beat chord before any device beat")
                since_beat += 1
                self.assertEqual(since_beat, 1, "two next-beat chords between two beats:\n" + "\n".join(timing))
                self.assertEqual(value, next(expected_roots), "\n".join(timing))
        self.assertGreaterEqual(sum(1 for e in events if e[0] == "P"), 4, "\n".join(timing))

    def test_the_largest_seconds_play_on(self):
        self.write("song.zsng", SONG)
        run = self.start(SIMULATED, "--diag", "song.zsng", "out.txt", "2147483648")
        window = run.window()
        self.assertIsNotNone(window, run.output())
        self.assertIsNone(run.wait(9), "a huge play time must not wrap to an early stop")
        self.assertFalse(os.path.exists(self.path("out.txt")))
        self.assertEqual(run.close(X11_DISPLAY, window), 0, run.output())

    def test_a_dump_that_cannot_be_written_ends_with_a_failure(self):
        self.write("song.zsng", SONG)
        run = self.start(SIMULATED, "--diag", "song.zsng", "missing/out.txt", "1")
        self.assert_quits(run, 1, timeout=60)
        self.assertGreaterEqual(run.elapsed(), 4.7)
        self.assertFalse(os.path.exists(self.path("missing")))

    def test_a_file_that_is_not_a_song_is_reported_in_the_dump(self):
        self.write("notasong.zsng", b"\x00\xff garbage")
        run = self.start(SIMULATED, "--diag", "notasong.zsng", "out.txt", "1")
        self.assert_quits(run, 0, timeout=60)
        tempo, log, timing = dump_parts(self.read("out.txt").decode("utf-8"))
        self.assertEqual(tempo, "bpm=150")
        self.assertTrue(any(l.endswith("] notasong.zsng: ZSNG1 başlığı yok") for l in log), log)
        self.assertFalse([e for e in chord_events(timing) if e[0] != "B"], "no song, no chord")

    def test_a_song_path_that_cannot_be_read_is_reported_in_the_dump(self):
        for name, path, message in unreadable_songs(self.folder):
            with self.subTest(path=name):
                run = self.start(SIMULATED, "--diag", path, "out.txt", "1")
                self.assert_quits(run, 0, timeout=60)
                tempo, log, timing = dump_parts(self.read("out.txt").decode("utf-8"))
                self.assertTrue(any(l.endswith("] %s: %s" % (name, message)) for l in log), log)
                self.assertFalse([e for e in chord_events(timing) if e[0] != "B"], "no song, no chord")

    def test_an_absolute_song_path_opens_and_the_program_keeps_running(self):
        song = self.write("Vals.zsng", SONG)
        run = self.start(SIMULATED, song)
        window = run.window()
        self.assertIsNotNone(window, run.output())
        time.sleep(3)
        self.assertIsNone(run.process.poll(), run.output())
        subprocess.run(["import", "-window", hex(window), os.path.join(OUTPUT, "simulated-song.png")],
                       capture_output=True)
        self.assertEqual(run.close(X11_DISPLAY, window), 0, run.output())


# The fill of a timeline cell that holds a chord.
CHORD_CELL = bytes((29, 85, 102))
XK_ESCAPE = 0xFF1B
XK_DELETE = 0xFFFF
# Pixels that may differ between two pictures of the same window: the hover and
# focus marks; a pop-up's picture left behind covers tens of thousands.
SAME_PICTURE_PIXELS = 2000


def eight_bars_of_beats(i):
    """The chords of an eight-bar section with a chord on every beat: slow to open in bulk."""
    roots = ["C", "D", "E", "F", "G", "A", "B"]
    return " ".join("%s:1" % roots[(i + k) % 7] for k in range(32))


def screenshot(window, path):
    subprocess.run(["import", "-window", hex(window), path], capture_output=True, check=True)
    return path


def chord_pixels(window):
    """How many pixels of the window have the fill of a chord cell."""
    picture = subprocess.run(["import", "-window", hex(window), "-depth", "8", "ppm:-"], capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", picture)
    pixels = picture[header.end():] if header else b""
    return sum(1 for i in range(0, len(pixels) - 2, 3) if pixels[i:i + 3] == CHORD_CELL)


def first_run_of(window, colour, length=20):
    """Window coordinates of the first row of `length` pixels of the colour, or None."""
    picture = subprocess.run(["import", "-window", hex(window), "-depth", "8", "ppm:-"], capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", picture)
    if header is None:
        return None
    return first_run_in(int(header.group(1)), int(header.group(2)), picture[header.end():], colour, length)


def pop_ups_of(pid, main_window):
    """(x, y, width, height) of the process's viewable top-level windows besides its main one.
    A pop-up has no name, so the lookup by name does not see it."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    found = []
    for window, geometry in re.findall(r"^\s*(0x[0-9a-f]+) .*\)\s+(\d+x\d+[+-]\d+[+-]\d+)", tree, re.M):
        if int(window, 16) == main_window:
            continue
        props = subprocess.run(["xprop", "-id", window, "_NET_WM_PID"], capture_output=True, text=True).stdout
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        if props.strip().endswith("= %d" % pid) and "Map State: IsViewable" in info:
            width, height, x, y = (int(v) for v in re.split(r"[x+]", geometry))
            found.append((x, y, width, height))
    return found


def differing_pixels(first, second):
    """How many pixels of two pictures differ by more than a little."""
    done = subprocess.run(["compare", "-metric", "AE", "-fuzz", "8%", first, second, "null:"],
                          capture_output=True, text=True)
    return int(float(done.stderr.split()[0]))


class WindowEventsWithoutPointerMotion(ProgramTest):
    """What reaches the window while the pointer stays still: no motion wakes the program."""

    def settled_picture(self, window, name):
        """A picture of the window once two in a row are alike."""
        previous = None
        for attempt in range(20):
            path = screenshot(window, self.path("%s-%d.png" % (name, attempt)))
            if previous is not None and differing_pixels(previous, path) == 0:
                return path
            previous = path
            time.sleep(0.5)
        return previous

    def wait_for_pop_ups(self, run, window, count):
        deadline = time.monotonic() + START_TIMEOUT
        while len(pop_ups_of(run.process.pid, window)) != count and time.monotonic() < deadline:
            time.sleep(0.2)
        pop_ups = pop_ups_of(run.process.pid, window)
        self.assertEqual(len(pop_ups), count, "pop-ups open: %s\n%s" % (pop_ups, run.output()))
        return pop_ups

    def test_the_window_looks_as_before_once_the_chord_picker_closes(self):
        rows = [
            # (how the picker is closed, where the pointer is then, inside the picker's window)
            ("its Kapat button", (212, 200), lambda x11: x11.click(1)),
            ("Escape", (150, 262), lambda x11: x11.press_key(XK_ESCAPE)),
        ]
        song = self.write("Vals.zsng", SONG)
        run = self.start(STUDIO, song)
        window = run.window()
        self.assertIsNotNone(window, run.output())
        x11 = X11_DISPLAY
        cell = None
        deadline = time.monotonic() + START_TIMEOUT
        while cell is None and time.monotonic() < deadline:
            cell = first_run_of(window, CHORD_CELL)
            time.sleep(0.3)
        self.assertIsNotNone(cell, "no chord cell in the window\n" + run.output())
        left, top = window_named(run.process.pid, TITLE)[2:4]
        target = (left + cell[0] + 10, top + cell[1] + 10)

        # Where the picker opens for this cell: a click on the window beside it closes
        # it, and that click brings the window to the front, which repaints it anyway.
        x11.move_to(*target)
        x11.click(1)
        x11.click(3)
        picker = self.wait_for_pop_ups(run, window, 1)[0]
        x11.move_to(left + cell[0] - 12, target[1])
        x11.click(1)
        self.wait_for_pop_ups(run, window, 0)

        for name, spot, close in rows:
            with self.subTest(closed_by=name):
                # The grid has the keys, as it has them again once the picker is gone.
                x11.move_to(*target)
                x11.click(1)
                # The pointer rests where it will be once the picker is gone, so that
                # both pictures show the same hover.
                at = (picker[0] + spot[0], picker[1] + spot[1])
                x11.move_to(*at)
                before = self.settled_picture(window, "before")
                x11.move_to(*target)
                x11.click(3)
                self.assertEqual(self.wait_for_pop_ups(run, window, 1)[0], picker)
                x11.move_to(*at)
                time.sleep(1)
                close(x11)
                self.wait_for_pop_ups(run, window, 0)
                time.sleep(2)
                after = screenshot(window, self.path("after.png"))
                shutil.copy(after, os.path.join(OUTPUT, "picker-closed.png"))
                self.assertLess(differing_pixels(before, after), SAME_PICTURE_PIXELS,
                                "the picker's picture stays on the window (%s, %s)" % (before, after))
        x11.close(window)
        self.assertEqual(run.wait(QUIT_TIMEOUT), 0, run.output())

    def test_a_key_after_the_chord_picker_closes_reaches_the_clicked_grid(self):
        song = self.write("Vals.zsng", SONG)
        run = self.start(STUDIO, song)
        window = run.window()
        self.assertIsNotNone(window, run.output())
        x11 = X11_DISPLAY
        cell = None
        deadline = time.monotonic() + START_TIMEOUT
        while cell is None and time.monotonic() < deadline:
            cell = first_run_of(window, CHORD_CELL)
            time.sleep(0.3)
        self.assertIsNotNone(cell, "no chord cell in the window\n" + run.output())
        left, top = window_named(run.process.pid, TITLE)[2:4]
        target = (left + cell[0] + 10, top + cell[1] + 10)

        x11.move_to(*target)
        x11.click(3)
        picker = self.wait_for_pop_ups(run, window, 1)[0]
        x11.move_to(picker[0] + 212, picker[1] + 200)  # its Kapat button
        time.sleep(1)
        x11.click(1)
        self.wait_for_pop_ups(run, window, 0)
        time.sleep(1)
        chords_before = chord_pixels(window)

        # The first click after the picker gives the window the desktop's focus too.
        x11.move_to(*target)
        x11.click(1)
        time.sleep(1)
        x11.press_key(XK_DELETE)
        deadline = time.monotonic() + START_TIMEOUT
        while chord_pixels(window) >= chords_before and time.monotonic() < deadline:
            time.sleep(0.3)
        self.assertLess(chord_pixels(window), chords_before, "Delete did not clear the clicked chord\n" + run.output())
        x11.close(window)
        self.assertEqual(run.wait(QUIT_TIMEOUT), 0, run.output())

    def test_a_close_request_sent_while_a_big_song_opens_is_obeyed(self):
        song = self.write("Uzun.zsng", long_song(6000, eight_bars_of_beats))
        run = self.start(STUDIO, song)
        window = run.window()
        self.assertIsNotNone(window, run.output())
        X11_DISPLAY.close(window)
        # Once only: nothing else arrives that could wake the program.
        self.assertEqual(run.wait(120), 0, "still running after its window was asked to close\n" + run.output())
class ASongFarBeyondTheDevice(ProgramTest):
    """A valid song of 100,000 sections opens without freezing the window."""

    SECTIONS = 100000

    def test_it_opens_the_window_answers_and_the_load_is_reported(self):
        song = self.write("Uzun.zsng", long_song(self.SECTIONS))

        run = self.start(STUDIO, song)
        window = run.window()
        self.assertIsNotNone(window, "no window\n" + run.output())
        time.sleep(2)
        self.assertIsNone(run.process.poll(), "ended by itself\n" + run.output())
        subprocess.run(["import", "-window", hex(window), os.path.join(OUTPUT, "long-song.png")],
                       capture_output=True)
        self.assertEqual(run.close(X11_DISPLAY, window), 0, run.output())

        # The diagnostic run dumps the log, whose last line the status line shows.
        run = self.start(SIMULATED, "--diag", "Uzun.zsng", "out.txt", "1")
        self.assert_quits(run, 0, timeout=120)
        tempo, log, timing = dump_parts(self.read("out.txt").decode("utf-8"))
        loaded = [l for l in log if "] .zsng yuklendi: Uzun.zsng" in l]
        self.assertEqual(len(loaded), 1, log)
        self.assertTrue(loaded[0].endswith("(%d bölüm)" % self.SECTIONS), loaded)
        self.assertTrue([e for e in chord_events(timing) if e[0] != "B"], "the long song plays")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    STUDIO, SIMULATED, OUTPUT = (os.path.realpath(a) for a in sys.argv[1:4])
    os.makedirs(OUTPUT, exist_ok=True)
    for tool in ("xwininfo", "xprop", "import"):
        if shutil.which(tool) is None:
            sys.exit("command_line_test: %s is missing (scripts/deps.sh installs it)" % tool)
    X11_DISPLAY = X11()
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
