#!/usr/bin/env python3
"""Whole runs of the built programs from their command line, on a virtual display.

Usage: command_line_test.py <PlexaStudio> <PlexaStudioSimulated> <output folder>
Run it inside an X server of its own (ctest starts it under xvfb-run -noreset).
Every start gets a fresh HOME and TMPDIR; the output folder keeps a screenshot.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11_client import X11, window_named  # noqa: E402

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



def long_song(sections):
    """A valid song of many one-bar sections, far more than the device holds."""
    names = ["MainA", "MainB", "Fill1", "MainC"]
    lines = ["ZSNG1", "name=Uzun", "meter=4/4"]
    lines += ["[%s] Am G:2 F:1 E7:1" % names[i % len(names)] for i in range(sections)]
    return "\n".join(lines) + "\n"


def mapped_window_of(pid):
    window = window_named(pid, TITLE)
    return window[0] if window else None


class Run:
    """One start of a program in a scratch HOME, TMPDIR and working folder."""

    def __init__(self, program, arguments, folder):
        self.folder = folder
        home = os.path.join(folder, "home")
        os.makedirs(os.path.join(home, "tmp"), exist_ok=True)
        # The automatic update check asks a closed local port, never the built-in server.
        os.makedirs(os.path.join(home, ".config", "Velkoran"), exist_ok=True)
        with open(os.path.join(home, ".config", "Velkoran", "update_url.txt"), "w") as f:
            f.write("http://127.0.0.1:9/manifest.txt")
        env = dict(os.environ, HOME=home, TMPDIR=os.path.join(home, "tmp"))
        self.log = open(os.path.join(folder, "program.log"), "wb")
        self.started = time.monotonic()
        self.process = subprocess.Popen([program] + arguments, cwd=folder, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def wait(self, timeout):
        """The exit code, or None when the program still runs after the time-out."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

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
        x11.close(window)
        deadline = time.monotonic() + QUIT_TIMEOUT
        ticks = 0
        while self.process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.1)
            ticks += 1
            if ticks % 5 == 0:
                # Another event on the window wakes a poll that missed the queued request.
                subprocess.run(["xprop", "-id", hex(window), "-f", "_PLEXA_NUDGE", "32c",
                                "-set", "_PLEXA_NUDGE", str(ticks)], capture_output=True)
        return self.wait(0.1)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def output(self):
        with open(os.path.join(self.folder, "program.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")[-4000:]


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

    def start(self, program, *arguments):
        run = Run(program, list(arguments), self.folder)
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
