#!/usr/bin/env python3
"""The window fits the screen it opens on, in the built program on a desktop of its own.

Usage: window_placement_test.py <PlexaStudio> <output folder>
Each case starts its own X server with the screen size of a small laptop or netbook
(and a large one), with openbox framing the window and bare, and reads from outside
where the window and its frame lie (xwininfo, _NET_FRAME_EXTENTS). The output folder
keeps a picture of each screen.
"""
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop, START_TIMEOUT, holds_for  # noqa: E402

STUDIO = OUTPUT = None
START_SIZE = (1440, 900)
LIMITS = (1100, 700)


def frame_extents(desktop, window):
    """(left, right, top, bottom) of the window manager's frame, or None without one."""
    out = desktop.run("xprop", "-id", hex(window), "_NET_FRAME_EXTENTS")
    found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
    return tuple(int(n) for n in found.groups()) if found else None


class WindowOnItsScreen(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="plexa-placement-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def settled_window(self, screen, window_manager):
        """(window bounds, frame extents) once the window has stayed put for a while."""
        mode = "openbox" if window_manager else "bare"
        with Desktop(window_manager=window_manager, screen=screen + "x24") as desktop:
            program = desktop.start(STUDIO, [], self.folder)
            window = program.main_window()
            self.assertIsNotNone(window, program.output())

            def framed():
                return desktop.geometry(window), frame_extents(desktop, window)

            deadline = time.monotonic() + START_TIMEOUT
            seen = framed()
            # Framed (under openbox) and still for a second and a half.
            while time.monotonic() < deadline:
                if (seen[1] is not None or not window_manager) \
                        and holds_for(lambda: framed() == seen, 1.5):
                    break
                seen = framed()
            shot = os.path.join(OUTPUT, "%s-%s.png" % (mode, screen))
            desktop.run("import", "-window", "root", shot)
            self.assertEqual(program.close(), 0, program.output())
            return seen

    def check_screen(self, screen, window_manager):
        width, height = (int(n) for n in screen.split("x"))
        (x, y, w, h), extents = self.settled_window(screen, window_manager)
        left, right, top, bottom = extents if window_manager else (0, 0, 0, 0)
        if window_manager:
            self.assertIsNotNone(extents, "the window manager gave no frame")
            self.assertGreater(top, 0, "a frame without a title bar: %s" % (extents,))
        frame = (x - left, y - top, w + left + right, h + top + bottom)
        where = "window %s, frame %s on %s" % ((x, y, w, h), frame, screen)

        # The title bar starts on the screen: its top left corner is inside it.
        self.assertGreaterEqual(frame[0], 0, where)
        self.assertGreaterEqual(frame[1], 0, where)
        # The largest size that fits, never below the limits; where it fits, it lies within.
        room = (width - left - right, height - top - bottom)
        expected = tuple(start if start <= r else max(limit, r) for start, r, limit in zip(START_SIZE, room, LIMITS))
        self.assertEqual((w, h), expected, where)
        if w <= room[0]:
            self.assertLessEqual(frame[0] + frame[2], width, where)
        if h <= room[1]:
            self.assertLessEqual(frame[1] + frame[3], height, where)
        return (x, y), (left, top)

    def test_a_laptop_screen_under_openbox(self):
        self.check_screen("1366x768", window_manager=True)

    def test_a_laptop_screen_bare(self):
        self.check_screen("1366x768", window_manager=False)

    def test_a_netbook_screen_under_openbox(self):
        self.check_screen("1024x600", window_manager=True)

    def test_a_netbook_screen_bare(self):
        self.check_screen("1024x600", window_manager=False)

    def test_a_large_screen_keeps_the_window_centred_at_its_start_size(self):
        for window_manager in (True, False):
            with self.subTest(openbox=window_manager):
                (x, y), (left, top) = self.check_screen("1920x1200", window_manager)
                # Centred as it always was: the window asks for the centre, and a window
                # manager may put its frame there, the window one frame further in.
                self.assertIn(x, (240, 240 + left))
                self.assertIn(y, (150, 150 + top))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    STUDIO, OUTPUT = (os.path.realpath(a) for a in sys.argv[1:3])
    os.makedirs(OUTPUT, exist_ok=True)
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"):
        if shutil.which(tool) is None:
            sys.exit("window_placement_test: %s is missing (scripts/deps.sh installs it)" % tool)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
