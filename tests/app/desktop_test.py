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
from desktop import Desktop, QUIT_TIMEOUT, START_TIMEOUT, TITLE, first_run_in, holds_for, wait_until  # noqa: E402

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
CELL_PITCH = 52  # from one beat's cell to the next
TEXT = (0xe2, 0xe8, 0xf0)  # text typed into an editor
BLACK = (0, 0, 0)

# Spots inside the chord picker's window, from its top left corner.
PICKER_ROOT_D = (126, 41)
PICKER_ROOT_E = (206, 41)
PICKER_TYPE_MINOR = (86, 105)
PICKER_CLOSE = (212, 200)
# "İptal" inside the section removal question's window.
QUESTION_CANCEL = (235, 161)
# Inside the window at its start size: the chord-sheet editor of "Akor + Ölçü", and
# the song tab with its ".zsng Kaydet" and ".zsng Aç".
SHEET_EDITOR = (267, 134, 260, 150)  # x, y, width, height
SONG_TAB = (447, 109)
SAVE_BUTTON = (447, 847)
OPEN_BUTTON = (553, 847)
# The title bar lies above the window's content.
TITLE_BAR_ABOVE = 10

# How long what must stay open is watched, and how long a person looks at it.
STAYS_SECONDS = 1.5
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


def settled(read, timeout=START_TIMEOUT):
    """A reading once two in a row agree (the window has done its repaints)."""
    previous = read()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        time.sleep(0.3)
        current = read()
        if current == previous:
            return current
        previous = current
    return previous


def pixels_near(desktop, window, area, colour, slack=40):
    width, _, pixels = desktop.pixels(window)
    x0, y0, w, h = area
    count = 0
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            i = (y * width + x) * 3
            if all(abs(a - b) <= slack for a, b in zip(pixels[i:i + 3], colour)):
                count += 1
    return count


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
        cell = wait_until(lambda: first_run_of(self.desktop, window, CHORD_CELL), START_TIMEOUT, 0.3)
        self.assertIsNotNone(cell, "no chord cell in the window\n" + program.output())
        left, top, _, _ = self.desktop.geometry(window)
        self.window_spot = lambda spot: (left + spot[0], top + spot[1])
        self.first_cell = (left + cell[0] + 10, top + cell[1] + 10)
        self.second_cell = (self.first_cell[0] + CELL_PITCH, self.first_cell[1])
        self.first_section_name = (left + cell[0] + 25, top + cell[1] - 28)
        self.first_section_remove = (left + cell[0] + 538, top + cell[1] - 28)  # its "Sil"
        return program, window

    def open_pop_up(self, program, at, button):
        """Clicks as a hand does; the one pop-up must open and stay open while the user
        looks at it. Gives a function from spots inside it to the screen."""
        self.desktop.click(*at, button=button)
        pop_ups = program.wait_for_pop_ups(1)
        self.assertEqual(len(pop_ups), 1, "no pop-up opened\n" + program.output())
        self.assert_pop_ups_stay(program, 1, "the pop-up closed by itself")
        left, top, _, _ = self.desktop.geometry(pop_ups[0])
        return lambda spot: (left + spot[0], top + spot[1])

    def open_picker(self, program, cell=None):
        return self.open_pop_up(program, cell or self.first_cell, 3)

    def assert_pop_ups(self, program, count, why):
        self.assertEqual(len(program.wait_for_pop_ups(count, timeout=5)), count, why + "\n" + program.output())

    def assert_pop_ups_stay(self, program, count, why, seconds=STAYS_SECONDS):
        self.assertTrue(program.pop_ups_stay(count, seconds), why + "\n" + program.output())

    def kind(self):
        return "openbox" if self.WINDOW_MANAGER else "bare"

    def assert_quits_on_request(self, program):
        started = time.monotonic()
        self.assertEqual(program.close(), 0, "still running after a close request\n" + program.output())
        return time.monotonic() - started


class PopUpsUnderAWindowManager(OnADesktop):
    def test_the_chord_picker_stays_open_while_the_user_picks(self):
        program, window = self.start_with_song()
        # After a few idle seconds the window manager answers the next repaint while
        # the hand still holds the right button that opened the picker.
        for name, cell in (("the cell clicked before", self.first_cell), ("another cell", self.second_cell)):
            with self.subTest(right_click_on=name):
                self.desktop.click(*self.first_cell)
                time.sleep(IDLE_SECONDS)
                picker = self.open_picker(program, cell)
                if cell is self.first_cell:
                    self.desktop.key("Escape")
                    self.assert_pop_ups(program, 0, "Escape left the picker open")
        for spot in (PICKER_ROOT_D, PICKER_TYPE_MINOR, PICKER_ROOT_E):
            self.desktop.click(*picker(spot))
            self.assert_pop_ups_stay(program, 1, "a pick closed the picker")
        self.desktop.screenshot(window, os.path.join(OUTPUT, "picker-after-picks-%s.png" % self.kind()))
        self.desktop.click(*picker(PICKER_CLOSE))
        self.assert_pop_ups(program, 0, "Kapat left the picker open")
        self.assert_quits_on_request(program)

    def test_the_picker_shows_no_black_around_its_box(self):
        # No compositor runs here: transparent pixels of a window would show black.
        program, window = self.start_with_song()
        self.open_picker(program)
        box = program.pop_ups()[0]
        self.desktop.screenshot(box, os.path.join(OUTPUT, "picker-%s.png" % self.kind()))
        width, height, pixels = self.desktop.pixels(box)
        self.assertGreater(width * height, 0, "no picture of the picker")

        def pixel(x, y):
            i = (y * width + x) * 3
            return tuple(pixels[i:i + 3])

        # The corners, and beside the box's rounded body near its arrow.
        spots = [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1), (2, 20), (2, height - 20)]
        black = [spot for spot in spots if pixel(*spot) == BLACK]
        self.assertEqual(black, [], "black pixels around the picker's box")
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
        for steps, (name, open_it, close_it) in enumerate(rows, start=1):
            with self.subTest(pop_up=name):
                self.desktop.click(*self.first_cell)
                before = settled(lambda: chord_pixels(self.desktop, window))
                self.assertGreater(before, 0, "no chord left to delete")
                spot = open_it()
                close_it(spot)
                self.assert_pop_ups(program, 0, "the pop-up stayed open")
                self.assertEqual(wait_until(lambda: self.desktop.focused_window() == window, 5), True,
                                 "the window did not get the focus back")
                # The cursor goes one beat (Alt) further each time, Delete clears the chord there,
                # and the cursor comes back: the picture shows one chord fewer. Keys that went
                # elsewhere would clear the chord under the cursor, which shows no chord fill.
                self.desktop.key(*["alt+Right"] * steps + ["Delete"] + ["alt+Left"] * steps)
                fewer = wait_until(lambda: chord_pixels(self.desktop, window) < before, 10, 0.3)
                self.assertTrue(fewer, "the keys did not reach the grid")
        self.assert_quits_on_request(program)

    def test_a_click_into_the_sheet_editor_keeps_the_keys_there(self):
        program, window = self.start_with_song()
        editor = self.window_spot(SHEET_EDITOR[:2])
        editor_area = SHEET_EDITOR[:2] + (SHEET_EDITOR[2], SHEET_EDITOR[3])
        self.desktop.click(*self.first_cell)
        chords = settled(lambda: chord_pixels(self.desktop, window))
        self.assertEqual(pixels_near(self.desktop, window, editor_area, TEXT), 0, "the sheet editor is not empty")
        self.open_picker(program)
        # The click that closes the picker puts the focus into the editor; the keys follow it.
        self.desktop.click(editor[0] + SHEET_EDITOR[2] // 2, editor[1] + SHEET_EDITOR[3] // 2)
        self.assert_pop_ups(program, 0, "a click into the sheet editor left the picker open")
        self.desktop.type_text("Am G")
        self.desktop.key("Left", "Delete", "Right")
        typed = wait_until(lambda: pixels_near(self.desktop, window, editor_area, TEXT) > 0, 10, 0.3)
        self.desktop.screenshot(window, os.path.join(OUTPUT, "sheet-editor-after-picker-%s.png" % self.kind()))
        self.assertTrue(typed, "nothing was typed into the sheet editor")
        self.assertTrue(holds_for(lambda: chord_pixels(self.desktop, window) == chords, STAYS_SECONDS, 0.3),
                        "the keys changed the grid")
        self.assert_quits_on_request(program)

    def test_keys_reach_the_button_that_opened_a_file_dialog(self):
        rows = [
            # (dialog, its button, what the stand-in dialog answers)
            (".zsng Aç, cancelled", OPEN_BUTTON, ""),
            (".zsng Kaydet, a file chosen", SAVE_BUTTON, os.path.join(self.folder, "Kayit.zsng")),
        ]
        # The program finds the dialog on the PATH it was started with.
        self.stand_in_file_dialog("")
        program, window = self.start_with_song()
        self.desktop.click(*self.window_spot(SONG_TAB))
        for name, button, answer in rows:
            with self.subTest(dialog=name):
                calls = self.stand_in_file_dialog(answer)
                self.desktop.click(*self.window_spot(button))
                self.assertTrue(wait_until(lambda: dialog_calls(calls) == ["opened", "closed"], 20),
                                "no dialog opened and closed: %s" % dialog_calls(calls))
                self.assertEqual(wait_until(lambda: self.desktop.focused_window() == window, 10), True,
                                 "the window did not get the focus back")
                # Return on the button that has the focus opens its dialog again.
                self.desktop.key("Return")
                self.assertTrue(wait_until(lambda: len(dialog_calls(calls)) > 2, 10),
                                "the keys did not reach %s\n%s" % (name, program.output()))
                wait_until(lambda: len(dialog_calls(calls)) == 4, 20)
        self.assert_quits_on_request(program)

    def stand_in_file_dialog(self, answer):
        """A desktop file dialog first on PATH: a window of its own takes the focus, as
        the real dialog's does, then it closes and answers. Gives the file it logs calls to."""
        tools = os.path.join(self.folder, "bin")
        os.makedirs(tools, exist_ok=True)
        calls = os.path.join(self.folder, "dialog-calls-%d.txt" % time.monotonic_ns())
        script = os.path.join(tools, "zenity")
        with open(script, "w") as f:
            f.write("#!/bin/sh\n"
                    "echo opened >> '%s'\n"
                    "xmessage -name standin-dialog 'dosya' &\n"
                    "shown=$(xdotool search --sync --onlyvisible --classname standin-dialog | head -n 1)\n"
                    "xdotool windowfocus --sync \"$shown\"\n"
                    "sleep 0.5\n"
                    "kill $!\n"
                    "wait\n"
                    "echo closed >> '%s'\n"
                    "[ -n '%s' ] && echo '%s'\n"
                    "exit 0\n" % (calls, calls, answer, answer))
        os.chmod(script, 0o755)
        if tools not in self.desktop.env["PATH"].split(os.pathsep):
            self.desktop.env["PATH"] = tools + os.pathsep + self.desktop.env["PATH"]
        return calls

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


def dialog_calls(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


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
        settled(lambda: self.desktop.pixels(window))
        for name, button in (("save", SAVE_BUTTON), ("open", OPEN_BUTTON)):
            with self.subTest(dialog=name):
                self.desktop.click(left + button[0], top + button[1])
                dialogs = program.wait_for_pop_ups(1)
                self.assertEqual(len(dialogs), 1, "no dialog opened\n" + program.output())
                settled(lambda: self.desktop.pixels(dialogs[0]))
                # For a person to read: the dialog's texts are Turkish.
                self.desktop.run("import", "-window", "root", os.path.join(OUTPUT, "file-dialog-%s.png" % name))
                if name == "save":
                    # Its "Kaydet" over the existing song asks first.
                    dialog_left, dialog_top, _, _ = self.desktop.geometry(dialogs[0])
                    self.desktop.click(dialog_left + DIALOG_ACCEPT[0], dialog_top + DIALOG_ACCEPT[1])
                    questions = [w for w in program.wait_for_pop_ups(2) if w != dialogs[0]]
                    self.assertEqual(len(questions), 1, "no question before saving over a song")
                    settled(lambda: self.desktop.pixels(questions[0]))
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


class UnderAWindowManagerOnly(OnADesktop):
    """The window manager's frame of the window, and desktop tools that need one."""

    def title_bar(self, window):
        left, top, width, _ = self.desktop.geometry(window)
        return left + width // 2, top - TITLE_BAR_ABOVE

    def test_the_picker_closes_on_the_frame_as_on_a_click_outside(self):
        program, window = self.start_with_song()
        rows = [
            ("a click in the window", lambda: self.desktop.click(*self.below_the_grid(window))),
            ("a click on the title bar", lambda: self.desktop.click(*self.title_bar(window))),
            ("a drag of the title bar", lambda: self.desktop.drag(
                self.title_bar(window), (self.title_bar(window)[0] - 40, self.title_bar(window)[1] + 30))),
            ("the window menu", lambda: self.desktop.click(*self.title_bar(window), button=3)),
            ("a double click on the title bar", lambda: self.desktop.double_click(*self.title_bar(window))),
        ]
        for name, act in rows:
            with self.subTest(closed_by=name):
                # Cells move with the window: found afresh each time.
                self.start_cells(window)
                time.sleep(IDLE_SECONDS)
                self.open_picker(program)
                act()
                self.assert_pop_ups(program, 0, "%s left the picker open" % name)
                if name == "the window menu":
                    self.desktop.key("Escape")
        self.assert_quits_on_request(program)

    def below_the_grid(self, window):
        left, top, width, height = self.desktop.geometry(window)
        return left + width // 2, top + height - 60

    def start_cells(self, window):
        cell = wait_until(lambda: first_run_of(self.desktop, window, CHORD_CELL), START_TIMEOUT, 0.3)
        self.assertIsNotNone(cell, "no chord cell in the window")
        left, top, _, _ = self.desktop.geometry(window)
        self.first_cell = (left + cell[0] + 10, top + cell[1] + 10)

    def test_with_a_compositor_the_pickers_box_stays_see_through(self):
        from x11_client import X11
        compositor = X11(self.desktop.display)
        self.addCleanup(compositor.disconnect)
        self.assertTrue(compositor.own_selection("_NET_WM_CM_S0"), "no stand-in compositor")
        program, window = self.start_with_song()
        self.open_picker(program)
        depth = self.desktop.run("xwininfo", "-id", hex(program.pop_ups()[0]))
        self.assertIn("Depth: 32", depth, "the box lost its transparency under a compositor")
        self.assert_quits_on_request(program)

    def test_desktop_tools_find_the_window_by_its_title(self):
        program, window = self.start_with_song()
        name = self.desktop.run("xprop", "-id", hex(window), "_NET_WM_NAME")
        self.assertEqual(name.strip(), '_NET_WM_NAME(UTF8_STRING) = "%s"' % TITLE)
        listed = wait_until(lambda: [line for line in self.desktop.run("wmctrl", "-l").splitlines()
                                     if line.endswith(" " + TITLE)], 10)
        self.assertTrue(listed, "wmctrl does not list the window by its title:\n" + self.desktop.run("wmctrl", "-l"))
        self.assertEqual(int(listed[0].split()[0], 16), window)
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
    for tool in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import", "xmessage", "wmctrl"):
        if shutil.which(tool) is None:
            sys.exit("desktop_test: %s is missing (scripts/deps.sh installs it)" % tool)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
