#!/usr/bin/env python3
"""The song tab of a long song by keyboard, in the built program on a desktop of its own.

Usage: song_tab_keys_test.py <PlexaStudio> <output folder>
Each case starts its own X server (with openbox, and bare) and drives the window
with the pointer and keys; what it checks is seen from outside: screenshots and
the song the program saves. The output folder keeps the pictures.
"""
import os
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from command_line_test import long_song  # noqa: E402
from desktop import Desktop  # noqa: E402

STUDIO = OUTPUT = None
SECTIONS = 500
ROW = "Am G:2 F:1 E7:1"  # every section's chords in the song opened
WAIT = 30  # seconds for anything the program does; generous for a busy machine
KEY_PAUSE = 0.1

# Where the window at its start size shows the song tab (window coordinates).
SONG_TAB = (447, 109)
SAVE_BUTTON = (447, 847)
VIEW = (266, 188, 848, 604)  # the rows' view: x, y, width, height
SCROLL_BAR = 8
ROW_PITCH = 30
CHORDS_X = 86 + 60  # inside a row's chord editor
REMOVE_WIDTH = 28

CYAN = (0x00, 0xf2, 0xfe)  # the outline of the focused editor
TEXT = (0xe2, 0xe8, 0xf0)  # the × on a row's button


def near(pixel, colour, slack=40):
    return all(abs(a - b) <= slack for a, b in zip(pixel, colour))


class Picture:
    """A screenshot of the window, read pixel by pixel."""

    def __init__(self, desktop, window):
        self.width, self.height, self.data = desktop.pixels(window)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, area, colour):
        x0, y0, w, h = area
        return sum(near(self.at(x, y), colour) for y in range(y0, y0 + h) for x in range(x0, x0 + w))

    def columns_of(self, area, colour):
        x0, y0, w, h = area
        return [x for y in range(y0, y0 + h) for x in range(x0, x0 + w) if near(self.at(x, y), colour)]


def saved_rows(path):
    with open(path, encoding="utf-8") as f:
        return [line.split("] ", 1)[1].rstrip("\n") for line in f if line.startswith("[")]


class SongTabByKeyboard(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="plexa-songkeys-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def picture(self, name):
        shot = Picture(self.desktop, self.window)
        self.desktop.screenshot(self.window, os.path.join(OUTPUT, "%s-%s.png" % (self.mode, name)))
        return shot

    def settled_picture(self, name):
        """A picture once two in a row are alike."""
        previous = None
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            shot = Picture(self.desktop, self.window)
            if previous is not None and shot.data == previous.data:
                break
            previous = shot
            time.sleep(0.5)
        return self.picture(name)

    def focus_outline_in_view(self, shot):
        return shot.count(VIEW[:2] + (VIEW[2] - SCROLL_BAR, VIEW[3]), CYAN)

    def press(self, key, times=1):
        for _ in range(times):
            self.desktop.key(key)
            time.sleep(KEY_PAUSE)

    def append_and_expect_focus_in_view(self, keys, name):
        """Types a blank and the keys at the end of the focused row; the row must be in view."""
        self.press("End")
        self.press("space")
        for key in keys:
            self.press(key)
        time.sleep(1)
        with self.subTest(name):
            self.assertGreater(self.focus_outline_in_view(self.settled_picture(name)), 0,
                               "the focused row is out of view")

    def stand_in_save_dialog(self, answer):
        """A desktop file dialog that answers with the given path at once."""
        tools = os.path.join(self.folder, "bin")
        os.makedirs(tools)
        script = os.path.join(tools, "zenity")
        with open(script, "w") as f:
            f.write("#!/bin/sh\necho '%s'\n" % answer)
        os.chmod(script, 0o755)
        self.desktop.env["PATH"] = tools + os.pathsep + self.desktop.env.get("PATH", "")

    def run_on(self, window_manager):
        self.mode = "openbox" if window_manager else "bare"
        song = os.path.join(self.folder, "Uzun.zsng")
        with open(song, "w", encoding="utf-8") as f:
            f.write(long_song(SECTIONS, lambda i: ROW))
        saved = os.path.join(self.folder, "saved.zsng")

        with Desktop(window_manager=window_manager) as desktop:
            self.desktop = desktop
            self.stand_in_save_dialog(saved)
            program = desktop.start(STUDIO, [song], self.folder)
            self.window = program.main_window()
            self.assertIsNotNone(self.window, program.output())
            left, top = desktop.geometry(self.window)[:2]

            def click(x, y):
                desktop.click(left + x, top + y)

            click(*SONG_TAB)
            shot = self.settled_picture("opened")

            # The rows fit beside the scroll bar: each × is centred in its button at the bar's left.
            bar_left = VIEW[0] + VIEW[2] - SCROLL_BAR
            row_band = (bar_left - 2 * REMOVE_WIDTH, VIEW[1] + 2, 2 * REMOVE_WIDTH, 26)
            marks = shot.columns_of(row_band, TEXT)
            with self.subTest("the rows beside the scroll bar"):
                self.assertTrue(marks, "no × on the first row")
                centre = sum(marks) / len(marks)
                self.assertLess(abs(centre - (bar_left - REMOVE_WIDTH / 2)), 3,
                                "the × lies under the scroll bar (centre %.1f, bar at %d)" % (centre, bar_left))

            click(VIEW[0] + CHORDS_X, VIEW[1] + 2 + 13)
            time.sleep(1)
            self.assertGreater(self.focus_outline_in_view(self.picture("row-0")), 0, "the first row has no focus")

            # Each row takes three stops: name, chords, ×. Forty rows on, far past
            # the rows the view had widgets for.
            self.press("Tab", 3 * 40)
            # Return in the editor reached, which is no button that clears the song.
            self.append_and_expect_focus_in_view(["B", "7", "Return"], "row-40")

            # Back up with Shift+Tab to a row above those the view has widgets for now.
            self.press("shift+Tab", 3 * 38)
            self.append_and_expect_focus_in_view(["C"], "row-2")

            click(*SAVE_BUTTON)
            deadline = time.monotonic() + WAIT
            while not os.path.exists(saved) and time.monotonic() < deadline:
                time.sleep(0.3)
            self.assertTrue(os.path.exists(saved), "nothing saved\n" + program.output())
            time.sleep(1)
            rows = saved_rows(saved)
            self.assertEqual(len(rows), SECTIONS, "sections lost")
            expected = [ROW] * SECTIONS
            expected[40] = ROW + " B7"
            expected[2] = ROW + " C"
            changed = [(i, r) for i, r in enumerate(rows) if r != expected[i]]
            self.assertEqual(changed, [], "the keys reached other rows than rows 40 and 2")

            self.assertEqual(program.close(), 0, program.output())

    def test_tab_walks_every_row_and_the_view_follows_under_openbox(self):
        self.run_on(window_manager=True)

    def test_tab_walks_every_row_and_the_view_follows_on_a_bare_server(self):
        self.run_on(window_manager=False)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    STUDIO, OUTPUT = (os.path.realpath(a) for a in sys.argv[1:3])
    os.makedirs(OUTPUT, exist_ok=True)
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"):
        if shutil.which(tool) is None:
            sys.exit("song_tab_keys_test: %s is missing (scripts/deps.sh installs it)" % tool)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
