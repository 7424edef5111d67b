#!/usr/bin/env python3
"""The song tab by keyboard, in the built program on a desktop of its own.

Usage: song_tab_keys_test.py <PlexaStudio> <PlexaStudioSimulated> <output folder>
Each case starts its own X server (with openbox, and bare) and drives the window
with the pointer and keys; what it checks is seen from outside: screenshots and
the song the program saves. The output folder keeps the pictures.
"""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from command_line_test import long_song  # noqa: E402
from desktop import Desktop, wait_until  # noqa: E402

STUDIO = SIMULATED = OUTPUT = None
SECTIONS = 500
ROW = "Am G:2 F:1 E7:1"  # every section's chords in the song opened
WAIT = 30  # seconds for anything the program does; generous for a busy machine

# Where the window at its start size shows the song tab (window coordinates).
SONG_TAB = (447, 109)
CONNECT_BUTTON = (304, 21)
FIRST_STYLE = (128, 140)
ADD_BUTTON = (326, 847)
OPEN_BUTTON = (553, 847)
SAVE_BUTTON = (447, 847)
VIEW = (266, 188, 848, 604)  # the rows' view: x, y, width, height
SCROLL_BAR = 8
ROW_PITCH = 30
CHORDS_X = 86 + 60  # inside a row's chord editor
REMOVE_WIDTH = 28

CYAN = (0x00, 0xf2, 0xfe)  # the outline of the focused editor, drawn in exactly this colour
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

    def has_run(self, area, colour, length=20):
        """Whether a row of the area holds `length` pixels of exactly the colour side by side."""
        x0, y0, w, h = area
        run = bytes(colour) * length
        for y in range(y0, y0 + h):
            start = (y * self.width + x0) * 3
            row = self.data[start:start + 3 * w]
            at = row.find(run)
            while at != -1 and at % 3 != 0:
                at = row.find(run, at + 1)
            if at != -1:
                return True
        return False

    def count(self, area, colour):
        x0, y0, w, h = area
        return sum(near(self.at(x, y), colour) for y in range(y0, y0 + h) for x in range(x0, x0 + w))

    def region(self, area):
        x0, y0, w, h = area
        return [self.at(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]

    def columns_of(self, area, colour):
        x0, y0, w, h = area
        return [x for y in range(y0, y0 + h) for x in range(x0, x0 + w) if near(self.at(x, y), colour)]


def saved_rows(path):
    with open(path, encoding="utf-8") as f:
        return [line.split("] ", 1)[1].rstrip("\n") for line in f if line.startswith("[")]


class ProgramOnDesktop(unittest.TestCase):
    """What the cases share: a scratch folder, pictures of the window and keys to it."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="plexa-songkeys-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def picture(self, name):
        shot = Picture(self.desktop, self.window)
        self.desktop.screenshot(self.window, os.path.join(OUTPUT, "%s-%s.png" % (self.mode, name)))
        return shot

    def focus_outline_in_view(self, shot, slot=None):
        """Whether the focused editor's outline shows in the view: anywhere, or in its
        first row ("top") or its last whole row ("bottom"), where the view puts a row it
        scrolls to from below or from above."""
        top, height = {None: (0, VIEW[3]), "top": (0, ROW_PITCH),
                       "bottom": (VIEW[3] - ROW_PITCH, ROW_PITCH)}[slot]
        return shot.has_run((VIEW[0], VIEW[1] + top, VIEW[2] - SCROLL_BAR, height), CYAN)

    def expect_focus_in_view(self, name, slot=None):
        """Waits until the focused editor's outline shows there (the keys before it are
        then handled); keeps the picture."""
        seen = wait_until(lambda: self.focus_outline_in_view(Picture(self.desktop, self.window), slot), WAIT)
        self.picture(name)
        with self.subTest(name):
            self.assertTrue(seen, "the focused row is not where the view should show it (%s)" % (slot or "in view"))

    def press(self, key, times=1):
        """The key that many times, in one run."""
        self.desktop.key(*[key] * times)

    def append_and_expect_focus_in_view(self, keys, name, slot=None):
        """Types a blank and the keys at the end of the focused row; the row must be in view."""
        self.desktop.key("End", "space", *keys)
        self.expect_focus_in_view(name, slot)

    def stand_in_save_dialog(self, answer, open_answer=None):
        """A desktop file dialog that answers at once: the given path to a save, the other to an open."""
        tools = os.path.join(self.folder, "bin")
        os.makedirs(tools)
        script = os.path.join(tools, "zenity")
        with open(script, "w") as f:
            f.write("#!/bin/sh\ncase \"$*\" in *--save*) echo '%s' ;; *) echo '%s' ;; esac\n"
                    % (answer, open_answer or answer))
        os.chmod(script, 0o755)
        self.desktop.env["PATH"] = tools + os.pathsep + self.desktop.env.get("PATH", "")


class SongTabByKeyboard(ProgramOnDesktop):
    """A long song: Tab walks every row and the view follows."""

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
            # The tab is shown once the first row's × is drawn.
            bar_left = VIEW[0] + VIEW[2] - SCROLL_BAR
            row_band = (bar_left - 2 * REMOVE_WIDTH, VIEW[1] + 2, 2 * REMOVE_WIDTH, 26)
            wait_until(lambda: Picture(desktop, self.window).columns_of(row_band, TEXT), WAIT)
            shot = self.picture("opened")

            # The rows fit beside the scroll bar: each × is centred in its button at the bar's left.
            marks = shot.columns_of(row_band, TEXT)
            with self.subTest("the rows beside the scroll bar"):
                self.assertTrue(marks, "no × on the first row")
                centre = sum(marks) / len(marks)
                self.assertLess(abs(centre - (bar_left - REMOVE_WIDTH / 2)), 3,
                                "the × lies under the scroll bar (centre %.1f, bar at %d)" % (centre, bar_left))

            click(VIEW[0] + CHORDS_X, VIEW[1] + 2 + 13)
            self.expect_focus_in_view("row-0", "top")

            # Each row takes three stops: name, chords, ×. Forty rows on, far past
            # the rows the view had widgets for.
            self.press("Tab", 3 * 40)
            # Return in the editor reached, which is no button that clears the song.
            self.append_and_expect_focus_in_view(["B", "7", "Return"], "row-40", "bottom")

            # Back up with Shift+Tab to a row above those the view has widgets for now.
            self.press("shift+Tab", 3 * 38)
            self.append_and_expect_focus_in_view(["C"], "row-2", "top")

            # A new last row, reached from "+ Bölüm Ekle" by Shift+Tab and removed by its ×
            # with Return: the focus stays on the × of the row now last, whose chords
            # Shift+Tab reaches.
            click(*ADD_BUTTON)
            self.desktop.key("shift+Tab", "Return", "shift+Tab")
            self.append_and_expect_focus_in_view(["D"], "row-499", "bottom")

            click(*SAVE_BUTTON)
            # The song is written beside its place and moved there whole.
            self.assertTrue(wait_until(lambda: os.path.exists(saved), WAIT), "nothing saved\n" + program.output())
            rows = saved_rows(saved)
            self.assertEqual(len(rows), SECTIONS, "sections lost")
            expected = [ROW] * SECTIONS
            expected[40] = ROW + " B7"
            expected[2] = ROW + " C"
            expected[SECTIONS - 1] = ROW + " D"
            changed = [(i, r) for i, r in enumerate(rows) if r != expected[i]]
            self.assertEqual(changed, [], "the keys reached other rows than rows 40, 2 and the last")

            self.assertEqual(program.close(), 0, program.output())

    def test_tab_walks_every_row_and_the_view_follows_under_openbox(self):
        self.run_on(window_manager=True)

    def test_tab_walks_every_row_and_the_view_follows_on_a_bare_server(self):
        self.run_on(window_manager=False)


class MeterReportedWhileTyping(ProgramOnDesktop):
    """The device reports its meter (3/4) while the user types in a row: the rows are
    rebuilt for the new meter under the user's keys. A style picked in the list asks the
    device for its state a moment later, which is the window this case types in."""

    ROW = "Am7:6 G7"  # 2.5 bars in 4/4, 3 bars in 3/4
    BARS = (VIEW[0] + 848 - 98, VIEW[1] + 2, 64, 26)  # the first row's length, no scroll bar
    ATTEMPTS = 3

    def bars(self):
        return Picture(self.desktop, self.window).region(self.BARS)

    def settled_bars(self):
        """The first row's length once two pictures in a row show it alike."""
        previous = [None]

        def settled():
            now = self.bars()
            alike = now == previous[0]
            previous[0] = now
            return now if alike else None
        return wait_until(settled, WAIT)

    def run_on(self, window_manager):
        self.mode = "meter-openbox" if window_manager else "meter-bare"
        song = os.path.join(self.folder, "Vals.zsng")
        with open(song, "w", encoding="utf-8") as f:
            f.write("ZSNG1\nname=Vals\nmeter=4/4\n[MainA] %s\n[MainB] C\n" % self.ROW)
        saved = os.path.join(self.folder, "saved.zsng")

        with Desktop(window_manager=window_manager) as desktop:
            self.desktop = desktop
            self.stand_in_save_dialog(saved, song)
            program = desktop.start(SIMULATED, [song], self.folder)
            self.window = program.main_window()
            self.assertIsNotNone(self.window, program.output())
            left, top = desktop.geometry(self.window)[:2]

            def at(point):
                return left + point[0], top + point[1]

            desktop.click(*at(SONG_TAB))
            self.assertTrue(wait_until(lambda: len(set(self.bars())) > 1, WAIT), "no first row")
            four = self.settled_bars()

            # Connected, the device reports 3/4 and the rows show it; its styles fill the list.
            desktop.click(*at(CONNECT_BUTTON))
            self.assertTrue(wait_until(lambda: self.bars() != four, WAIT), "no meter from the device\n" + program.output())
            three = self.settled_bars()
            style_row = at(FIRST_STYLE)
            style_band = (FIRST_STYLE[0] - 100, FIRST_STYLE[1] - 8, 200, 16)
            self.assertTrue(wait_until(lambda: Picture(desktop, self.window).columns_of(style_band, TEXT), WAIT),
                            "no styles")

            chords = at((VIEW[0] + CHORDS_X, VIEW[1] + 2 + 13))
            for _ in range(self.ATTEMPTS):
                # The song opened again brings back 4/4.
                desktop.click(*at(OPEN_BUTTON))
                desktop.click(*at(SONG_TAB))
                self.assertTrue(wait_until(lambda: self.bars() == four, WAIT), "the song did not open again")
                # A style, then at once the row: the caret after "Am7", before the device answers.
                desktop.xdotool("mousemove", *style_row, "click", 1, "mousemove", *chords, "click", 1,
                                "key", "--delay", 15, "Home", "Right", "Right", "Right")
                if self.bars() == four:
                    break
            else:
                self.skipTest("the device answered before the caret was placed, %d times" % self.ATTEMPTS)

            self.assertTrue(wait_until(lambda: self.bars() == three, WAIT), "the rows were not rebuilt for 3/4")
            self.picture("rebuilt")
            desktop.key("M")
            self.expect_focus_in_view("typed")

            desktop.click(*at(SAVE_BUTTON))
            self.assertTrue(wait_until(lambda: os.path.exists(saved), WAIT), "nothing saved\n" + program.output())
            self.assertEqual(saved_rows(saved), ["Am7M:6 G7", "C"], "the key did not land at the caret")
            self.assertEqual(program.close(), 0, program.output())

    def test_the_caret_stays_where_the_user_put_it_under_openbox(self):
        self.run_on(window_manager=True)

    def test_the_caret_stays_where_the_user_put_it_on_a_bare_server(self):
        self.run_on(window_manager=False)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    STUDIO, SIMULATED, OUTPUT = (os.path.realpath(a) for a in sys.argv[1:4])
    os.makedirs(OUTPUT, exist_ok=True)
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"):
        if shutil.which(tool) is None:
            sys.exit("song_tab_keys_test: %s is missing (scripts/deps.sh installs it)" % tool)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
