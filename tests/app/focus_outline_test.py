#!/usr/bin/env python3
"""A keyboard user sees where the focus is, in the built program on a desktop of its own.

Usage: focus_outline_test.py <PlexaStudio> <output folder>
Each case starts its own X server (with openbox, and bare), clicks into a song row and
walks on with Tab as a person does; what it checks is seen from outside, in screenshots
of the window: the accent ring is around the widget that has the focus and around no
other. The output folder keeps the pictures.
"""
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from desktop import Desktop, wait_until  # noqa: E402
from song_tab_keys_test import Picture, SONG_TAB, VIEW  # noqa: E402

STUDIO = OUTPUT = None
WAIT = 20  # seconds for the window to show a change; generous for a busy machine

SONG = """ZSNG1
name=Tek
meter=4/4
[MainA] Am G F E7
"""
RING = (0x00, 0xf2, 0xfe)  # the focus ring, at full alpha

# Window coordinates at the start size.
ROW_TOP = VIEW[1] + 2
ROW_HEIGHT = 26
CHORDS = (VIEW[0] + 86 + 60, ROW_TOP + ROW_HEIGHT // 2)
# The parts of the window each widget covers, with a pixel to spare around it.
REMOVE = (VIEW[0] + VIEW[2] - 60, ROW_TOP - 1, 60, ROW_HEIGHT + 2)
CHORDS_AREA = (VIEW[0] + 86, ROW_TOP - 1, 400, ROW_HEIGHT + 2)
BUTTONS_TOP = 834
ADD_SECTION = (266 - 1, BUTTONS_TOP - 1, 120 + 2, 28 + 2)
SAVE = (266 + 126 - 1, BUTTONS_TOP - 1, 110 + 2, 28 + 2)
OPEN = (266 + 242 - 1, BUTTONS_TOP - 1, 90 + 2, 28 + 2)
CLEAR = (266 + 338 - 1, BUTTONS_TOP - 1, 130 + 2, 28 + 2)
STYLE_LIST = (16 - 1, 126 - 1, 224 + 2, 738 + 2)
AREAS = {"×": REMOVE, "chords": CHORDS_AREA, "+ Bölüm Ekle": ADD_SECTION, ".zsng Kaydet": SAVE,
         ".zsng Aç": OPEN, "Taslağı Temizle": CLEAR, "style list": STYLE_LIST}


def ring_pixels(shot, area):
    return shot.count(area, RING) if shot.width else 0


class FocusShown(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="plexa-focus-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def rings(self, name):
        """The ring pixels in each widget's area once the window shows `name` with the
        ring (polled), with the picture kept for a person to look at."""
        def shown():
            shot = Picture(self.desktop, self.window)
            return shot if ring_pixels(shot, AREAS[name]) > 100 else None
        shot = wait_until(shown, WAIT) or Picture(self.desktop, self.window)
        self.desktop.screenshot(self.window, os.path.join(OUTPUT, "%s-%s.png" % (self.mode, name.strip("+ .×").replace(" ", "-") or "x")))
        return {widget: ring_pixels(shot, area) for widget, area in AREAS.items()}

    def expect_ring_only_on(self, name):
        rings = self.rings(name)
        with self.subTest(name):
            # A 2 px ring round a 28 x 26 button is about 200 pixels.
            self.assertGreater(rings[name], 100, "no focus ring on %s: %s" % (name, rings))
            others = {widget: n for widget, n in rings.items() if widget != name and n > 0}
            self.assertEqual(others, {}, "a ring left where the focus is not (on %s)" % name)

    def run_on(self, window_manager):
        self.mode = "openbox" if window_manager else "bare"
        song = os.path.join(self.folder, "Tek.zsng")
        with open(song, "w", encoding="utf-8") as f:
            f.write(SONG)
        with Desktop(window_manager=window_manager) as desktop:
            self.desktop = desktop
            program = desktop.start(STUDIO, [song], self.folder)
            self.window = program.main_window()
            self.assertIsNotNone(self.window, program.output())
            left, top = desktop.geometry(self.window)[:2]

            desktop.click(left + SONG_TAB[0], top + SONG_TAB[1])
            desktop.click(left + CHORDS[0], top + CHORDS[1])
            # The editor clicked into shows the focus; the × beside it does not yet.
            self.expect_ring_only_on("chords")

            # Tab goes on from the chords to the row's ×, then out of the rows to the
            # buttons below them and on to the style list.
            for name in ("×", "+ Bölüm Ekle", ".zsng Kaydet", ".zsng Aç", "Taslağı Temizle", "style list"):
                desktop.key("Tab")
                self.expect_ring_only_on(name)

            self.assertEqual(program.close(), 0, program.output())

    def test_the_focused_widget_shows_the_ring_under_openbox(self):
        self.run_on(window_manager=True)

    def test_the_focused_widget_shows_the_ring_on_a_bare_server(self):
        self.run_on(window_manager=False)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    STUDIO, OUTPUT = (os.path.realpath(a) for a in sys.argv[1:3])
    os.makedirs(OUTPUT, exist_ok=True)
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"):
        if shutil.which(tool) is None:
            sys.exit("focus_outline_test: %s is missing (scripts/deps.sh installs it)" % tool)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
