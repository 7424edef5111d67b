#!/usr/bin/env python3
"""The program's pop-ups, keyboard focus and closing on a desktop, as a user meets them.

Usage: desktop_test.py <PlexaStudio> <output folder>
Every test gets an X server of its own: with openbox managing the windows, as on a
user's desktop, and bare. It never uses the caller's display. Input goes through the
X test extension, with the pauses a person makes.
"""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Desktop, QUIT_TIMEOUT, START_TIMEOUT, first_run_in  # noqa: E402

STUDIO = OUTPUT = None

SONG = """ZSNG1
name=Vals
tempo=150
mode=auto
meter=3/4
[MainA] C:1 D:1 E:1 F:1 G:1 A:1
[MainB] B:1 C#:1 D#:1
"""
CHORD_CELL = bytes((29, 85, 102))  # the fill of a timeline cell that holds a chord

# Spots inside the chord picker's window, from its top left corner.
PICKER_ROOT_D = (126, 41)
PICKER_ROOT_E = (206, 41)
PICKER_TYPE_MINOR = (86, 105)
PICKER_CLOSE = (212, 200)
# "İptal" inside the section removal question's window.
QUESTION_CANCEL = (235, 161)
# The song tab and its ".zsng Kaydet" and ".zsng Aç", from the window's top left corner.
SONG_TAB = (446, 108)
SAVE_BUTTON = (447, 847)
OPEN_BUTTON = (554, 847)
# The file dialog's "Kaydet" / "Aç", from its top left corner.
DIALOG_ACCEPT = (556, 476)
# "İptal" inside the question before saving over a file, from the middle of its bottom
# edge: the question's size follows the path in its message, its buttons stay centred.
OVERWRITE_CANCEL = (64, -40)

# The framework drops a window's picture after 3 idle seconds; the next repaint then
# sets the window's geometry again, and a window manager answers with a notice.
IDLE_SECONDS = 3.5


def first_run_of(desktop, window, colour):
    return first_run_in(*desktop.pixels(window), colour)


def chord_pixels(desktop, window):
    _, _, pixels = desktop.pixels(window)
    return sum(1 for i in range(0, len(pixels) - 2, 3) if pixels[i:i + 3] == CHORD_CELL)


class OnADesktop(unittest.TestCase):
    WINDOW_MANAGER = True

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="plexa-desktop-test-")
        self.desktop = Desktop(window_manager=self.WINDOW_MANAGER).__enter__()
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.addCleanup(self.desktop.__exit__, None, None, None)

    def start_with_song(self):
        song = os.path.join(self.folder, "Vals.zsng")
        with open(song, "w") as f:
            f.write(SONG)
        program = self.desktop.start(STUDIO, [song], self.folder)
        window = program.main_window()
        self.assertIsNotNone(window, "no window\n" + program.output())
        cell = None
        deadline = time.monotonic() + START_TIMEOUT
        while cell is None and time.monotonic() < deadline:
            cell = first_run_of(self.desktop, window, CHORD_CELL)
            time.sleep(0.3)
        self.assertIsNotNone(cell, "no chord cell in the window\n" + program.output())
        left, top, _, _ = self.desktop.geometry(window)
        self.first_cell = (left + cell[0] + 10, top + cell[1] + 10)
        self.first_section_name = (left + cell[0] + 25, top + cell[1] - 28)
        self.first_section_remove = (left + cell[0] + 538, top + cell[1] - 28)  # its "Sil"
        return program, window

    def open_pop_up(self, program, at, button):
        self.desktop.click(*at, button=button)
        pop_ups = program.wait_for_pop_ups(1)
        self.assertEqual(len(pop_ups), 1, "no pop-up opened\n" + program.output())
        time.sleep(0.5)
        left, top, _, _ = self.desktop.geometry(pop_ups[0])
        return lambda spot: (left + spot[0], top + spot[1])

    def open_picker(self, program):
        return self.open_pop_up(program, self.first_cell, 3)

    def assert_pop_ups(self, program, count, why):
        self.assertEqual(len(program.wait_for_pop_ups(count, timeout=5)), count, why + "\n" + program.output())

    def kind(self):
        return "openbox" if self.WINDOW_MANAGER else "bare"

    def assert_quits_on_request(self, program):
        started = time.monotonic()
        self.assertEqual(program.close(), 0, "still running after a close request\n" + program.output())
        return time.monotonic() - started


class PopUpsUnderAWindowManager(OnADesktop):
    def test_the_chord_picker_stays_open_while_the_user_picks(self):
        program, window = self.start_with_song()
        self.desktop.click(*self.first_cell)
        time.sleep(IDLE_SECONDS)
        picker = self.open_picker(program)
        for spot in (PICKER_ROOT_D, PICKER_TYPE_MINOR, PICKER_ROOT_E):
            self.desktop.click(*picker(spot))
            time.sleep(1.5)
            self.assert_pop_ups(program, 1, "a pick closed the picker")
        self.desktop.screenshot(window, os.path.join(OUTPUT, "picker-after-picks-%s.png" % self.kind()))
        self.desktop.click(*picker(PICKER_CLOSE))
        self.assert_pop_ups(program, 0, "Kapat left the picker open")
        self.assert_quits_on_request(program)

    def test_a_click_outside_and_escape_still_close_the_picker(self):
        program, window = self.start_with_song()
        left, top, width, height = self.desktop.geometry(window)
        for name, close in (("a click outside", lambda: self.desktop.click(left + width // 2, top + height - 60)),
                            ("Escape", lambda: self.desktop.key("Escape"))):
            with self.subTest(closed_by=name):
                time.sleep(IDLE_SECONDS)
                self.open_picker(program)
                close()
                self.assert_pop_ups(program, 0, "%s left the picker open" % name)
        self.assert_quits_on_request(program)

    def test_keys_reach_the_grid_after_a_pop_up_closes(self):
        rows = [
            # (pop-up, how it opens, how it is closed)
            ("picker, Kapat", lambda: self.open_picker(program),
             lambda spot: self.desktop.click(*spot(PICKER_CLOSE))),
            ("picker, Escape", lambda: self.open_picker(program), lambda spot: self.desktop.key("Escape")),
            ("section menu, Escape", lambda: self.open_pop_up(program, self.first_section_name, 1),
             lambda spot: self.desktop.key("Escape")),
            ("removal question, İptal", lambda: self.open_pop_up(program, self.first_section_remove, 1),
             lambda spot: self.desktop.click(*spot(QUESTION_CANCEL))),
        ]
        program, window = self.start_with_song()
        for name, open_it, close_it in rows:
            with self.subTest(pop_up=name):
                self.desktop.click(*self.first_cell)
                time.sleep(1)
                before = chord_pixels(self.desktop, window)
                self.assertGreater(before, 0, "no chord left to delete")
                spot = open_it()
                time.sleep(1.5)
                close_it(spot)
                self.assert_pop_ups(program, 0, "the pop-up stayed open")
                time.sleep(1)
                self.assertEqual(self.desktop.focused_window(), window, "the window did not get the focus back")
                # The cursor goes one beat (Alt) further each time, Delete clears the chord there,
                # and the cursor comes back: the picture shows one chord fewer. Keys that went
                # elsewhere would clear the chord under the cursor, which shows no chord fill.
                steps = rows.index((name, open_it, close_it)) + 1
                self.desktop.key(*["alt+Right"] * steps + ["Delete"] + ["alt+Left"] * steps)
                deadline = time.monotonic() + 10
                while chord_pixels(self.desktop, window) >= before and time.monotonic() < deadline:
                    time.sleep(0.3)
                self.assertLess(chord_pixels(self.desktop, window), before, "the keys did not reach the grid")
        self.assert_quits_on_request(program)

    def test_one_close_request_ends_the_program_with_or_without_a_pop_up(self):
        rows = [
            ("nothing open", None),
            ("the chord picker", lambda: self.open_picker(program)),
            ("the section menu", lambda: self.open_pop_up(program, self.first_section_name, 1)),
        ]
        for name, open_it in rows:
            with self.subTest(open=name):
                # A fresh program each time, so that it alone made the close request's atoms.
                program, window = self.start_with_song()
                if open_it is not None:
                    open_it()
                self.assertLess(self.assert_quits_on_request(program), QUIT_TIMEOUT)


class PopUpsOnABareServer(PopUpsUnderAWindowManager):
    """The same on an X server where no window manager ever ran."""
    WINDOW_MANAGER = False


class QuittingOnABareServer(OnADesktop):
    WINDOW_MANAGER = False

    def test_the_window_libraries_are_loaded_once_and_not_again_at_exit(self):
        # The dynamic loader's own account of what the program loads, one file per process.
        trace = os.path.join(self.folder, "loader")
        self.desktop.env.update(LD_DEBUG="files", LD_DEBUG_OUTPUT=trace)
        program, window = self.start_with_song()
        self.assertEqual(program.close(), 0, "still running after a close request\n" + program.output())
        with open("%s.%d" % (trace, program.process.pid), errors="replace") as f:
            loads = [line for line in f if "dynamically loaded by" in line]
        for library in ("libX11.so", "libXext.so", "libXinerama.so", "libXrandr.so"):
            with self.subTest(library=library):
                self.assertEqual(sum(1 for line in loads if "file=" + library in line), 1, "".join(loads))


class FileDialogsWithoutADesktopDialog(OnADesktop):
    """Without zenity or kdialog the program shows the framework's own file dialog."""

    def test_the_song_dialogs_and_the_overwrite_question_open_and_close(self):
        path = os.environ.get("PATH", "").split(os.pathsep)
        self.desktop.env["PATH"] = os.pathsep.join(
            folder for folder in path
            if not any(os.path.exists(os.path.join(folder, tool)) for tool in ("zenity", "kdialog")))
        # The dialogs start in the home folder, where a song of the same name waits.
        home = os.path.join(self.folder, "home")
        os.makedirs(home)
        existing = os.path.join(home, "Vals.zsng")
        with open(existing, "w") as f:
            f.write("ZSNG1\n[MainA] Am\n")
        program, window = self.start_with_song()
        left, top, _, _ = self.desktop.geometry(window)
        self.desktop.click(left + SONG_TAB[0], top + SONG_TAB[1])
        time.sleep(0.5)
        for name, button in (("save", SAVE_BUTTON), ("open", OPEN_BUTTON)):
            with self.subTest(dialog=name):
                self.desktop.click(left + button[0], top + button[1])
                dialogs = program.wait_for_pop_ups(1)
                self.assertEqual(len(dialogs), 1, "no dialog opened\n" + program.output())
                time.sleep(1.0)
                # For a person to read: the dialog's texts are Turkish.
                self.desktop.run("import", "-window", "root", os.path.join(OUTPUT, "file-dialog-%s.png" % name))
                if name == "save":
                    # Its "Kaydet" over the existing song asks first.
                    dialog_left, dialog_top, _, _ = self.desktop.geometry(dialogs[0])
                    self.desktop.click(dialog_left + DIALOG_ACCEPT[0], dialog_top + DIALOG_ACCEPT[1])
                    questions = [w for w in program.wait_for_pop_ups(2) if w != dialogs[0]]
                    self.assertEqual(len(questions), 1, "no question before saving over a song")
                    time.sleep(1.0)
                    self.desktop.run("import", "-window", "root", os.path.join(OUTPUT, "file-dialog-overwrite.png"))
                    question_left, question_top, question_width, question_height = self.desktop.geometry(questions[0])
                    self.desktop.click(question_left + question_width // 2 + OVERWRITE_CANCEL[0],
                                       question_top + question_height + OVERWRITE_CANCEL[1])
                    self.assert_pop_ups(program, 1, "the question stayed open after its İptal")
                self.desktop.key("Escape")
                self.assert_pop_ups(program, 0, "the dialog stayed open after Escape")
        with open(existing) as f:
            self.assertEqual(f.read(), "ZSNG1\n[MainA] Am\n", "a cancelled save changed the song")
        self.assert_quits_on_request(program)


class FocusGoesToAnotherProgram(OnADesktop):
    def test_the_picker_closes_when_another_program_takes_the_focus(self):
        program, window = self.start_with_song()
        self.open_picker(program)
        elsewhere = os.path.join(self.folder, "other")
        os.makedirs(elsewhere)
        other = self.desktop.start("xmessage", ["-center", "another program"], elsewhere)
        self.assert_pop_ups(program, 0, "the picker stayed open over another program")
        other.kill()
        self.assert_quits_on_request(program)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    STUDIO, OUTPUT = (os.path.realpath(a) for a in sys.argv[1:3])
    os.makedirs(OUTPUT, exist_ok=True)
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import", "xmessage"):
        if shutil.which(tool) is None:
            sys.exit("desktop_test: %s is missing (scripts/deps.sh installs it)" % tool)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
