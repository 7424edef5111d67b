"""A desktop of the tests' own: an X server, optionally a window manager, and the program on it.

Every server here is a fresh Xvfb that the test starts itself, never the caller's
display. With `window_manager=True` openbox manages the windows, as on a user's desktop.

    with Desktop(window_manager=True) as desktop:
        program = desktop.start(path_of_program, [arguments], folder)
        window = program.main_window()
        desktop.click(x, y, button=3)       # down, a 2 px drift, held 150 ms, up
        desktop.key("Escape", "Tab")       # one run of keys
        wait_until(lambda: ..., timeout)   # polls; holds_for(...) checks a span
        program.close()  # a window manager's close request; returns the exit code
"""

import os
import re
import select
import subprocess
import tempfile
import time

TITLE = "Velkoran Plexa Studio 1.1.27"
START_TIMEOUT = 60  # seconds; generous for a busy machine
QUIT_TIMEOUT = 20
SCREEN = "1920x1200x24"
HAND_HOLD = 0.15  # seconds a hand holds a click
HAND_DRIFT = 2    # pixels the pointer moves meanwhile
KEY_DELAY_MS = 60


def wait_until(condition, timeout=10, interval=0.1):
    """Polls until the condition gives something true; that, or the last answer at the time-out."""
    deadline = time.monotonic() + timeout
    while True:
        answer = condition()
        if answer or time.monotonic() >= deadline:
            return answer
        time.sleep(interval)


def holds_for(condition, seconds, interval=0.1):
    """True when the condition stays true over the whole span (polled), False at its first lapse."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(interval)
    return bool(condition())


def first_run_in(width, height, pixels, colour, length=20):
    """(x, y) of the first row of `length` pixels of the colour in an RGB picture, or None."""
    row_bytes = 3 * width
    for y in range(height):
        row = pixels[y * row_bytes:(y + 1) * row_bytes]
        at = row.find(colour * length)
        while at != -1 and at % 3 != 0:
            at = row.find(colour * length, at + 1)
        if at != -1:
            return at // 3, y
    return None


class Desktop:
    def __init__(self, window_manager=False, screen=SCREEN):
        self.window_manager = window_manager
        self.screen = screen  # WIDTHxHEIGHTxDEPTH
        self.server = None
        self.manager = None
        self.programs = []
        self.home = tempfile.mkdtemp(prefix="plexa-desktop-")
        self.env = None

    # The server and its window manager

    def __enter__(self):
        self._start_server()
        if self.window_manager:
            self.start_window_manager()
        return self

    def __exit__(self, *exc):
        for program in self.programs:
            program.kill()
        self.stop_window_manager()
        if self.server is not None:
            self.server.kill()
            self.server.wait()
        subprocess.run(["rm", "-rf", self.home])

    def _start_server(self):
        # -displayfd picks a free display number and tells it once the server listens.
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + START_TIMEOUT
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 1.0)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items() if k not in ("XAUTHORITY", "WAYLAND_DISPLAY")}
        self.env.update(DISPLAY=self.display, HOME=self.home)

    def start_window_manager(self):
        self.manager = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
                return
            time.sleep(0.1)
        raise RuntimeError("openbox did not start")

    def stop_window_manager(self):
        if self.manager is not None:
            self.manager.terminate()
            self.manager.wait()
            self.manager = None

    # Tools on this display

    def run(self, *command):
        return subprocess.run(list(command), env=self.env, capture_output=True).stdout.decode("utf-8", "replace")

    def xdotool(self, *arguments):
        return self.run("xdotool", *[str(a) for a in arguments])

    def move(self, x, y):
        self.xdotool("mousemove", x, y)

    def click(self, x, y, button=1, hold=HAND_HOLD, drift=HAND_DRIFT):
        """Clicks there as a hand does, through the X test extension: the button goes down,
        the pointer drifts a pixel or two while it is held, then the button comes up."""
        self.xdotool("mousemove", x, y, "sleep", "0.05", "mousedown", button,
                     "mousemove_relative", "--", drift, drift // 2, "sleep", hold, "mouseup", button)

    def quick_click(self, x, y, button=1):
        """A press and release in one step, without any movement (what no hand makes)."""
        self.xdotool("mousemove", x, y, "sleep", "0.05", "click", button)

    def double_click(self, x, y, button=1):
        self.xdotool("mousemove", x, y, "sleep", "0.05", "click", "--repeat", 2, "--delay", 80, button)

    def drag(self, start, end, button=1, steps=8):
        """Presses at start, moves to end in steps as a hand does, and lets go there."""
        path = []
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            path += ["mousemove", x, y, "sleep", "0.03"]
        self.xdotool("mousemove", *start, "sleep", "0.05", "mousedown", button, "sleep", "0.1",
                     *path, "sleep", "0.1", "mouseup", button)

    def key(self, *keys, delay_ms=KEY_DELAY_MS):
        """Presses keys (xdotool names: Right, Delete, Tab, shift+Tab, Escape...) where the
        focus is, in one run with a person's pause between them."""
        if keys:
            self.xdotool("key", "--delay", delay_ms, *keys)

    def type_text(self, text, delay_ms=KEY_DELAY_MS):
        """Types the text where the focus is."""
        self.xdotool("type", "--delay", delay_ms, text)

    def focused_window(self):
        out = self.xdotool("getwindowfocus", "-f").strip()
        return int(out) if out.isdigit() else None

    def screenshot(self, window, path):
        subprocess.run(["import", "-window", hex(window), path], env=self.env, capture_output=True, check=True)
        return path

    def pixels(self, window):
        """(width, height, RGB bytes) of a screenshot of the window."""
        shot = subprocess.run(["import", "-window", hex(window), "-depth", "8", "ppm:-"], env=self.env,
                              capture_output=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", shot)
        if header is None:
            return 0, 0, b""
        return int(header.group(1)), int(header.group(2)), shot[header.end():]

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        info = self.run("xwininfo", "-id", hex(window))
        return tuple(int(re.search(r"%s:\s+(-?\d+)" % key, info).group(1))
                     for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def viewable_windows_of(self, pid):
        """The process's viewable windows: among the root's children its pop-ups (which no
        window manager frames) and, on a bare server, all of them; under a window manager
        also the named ones it manages."""
        found = []
        for window in re.findall(r"^\s*(0x[0-9a-f]+) ", self.run("xwininfo", "-root", "-children"), re.M):
            if self.run("xprop", "-id", window, "_NET_WM_PID").strip().endswith("= %d" % pid) \
                    and "Map State: IsViewable" in self.run("xwininfo", "-id", window):
                found.append(int(window, 16))
        managed = self.xdotool("search", "--all", "--onlyvisible", "--pid", pid, "--name", ".")
        found += [int(w) for w in managed.split() if w.isdigit() and int(w) not in found]
        return found

    def start(self, program, arguments, folder):
        started = Program(self, program, arguments, folder)
        self.programs.append(started)
        return started


class ScratchRun:
    """One start of a program in a folder, with a fresh HOME and TMPDIR below it and its
    output in program.log there."""

    def __init__(self, program, arguments, folder, environment, **start_options):
        """start_options go to subprocess.Popen (e.g. user, group, preexec_fn)."""
        self.folder = folder
        home = os.path.join(folder, "home")
        os.makedirs(os.path.join(home, "tmp"), exist_ok=True)
        # The automatic update check asks a closed local port, never the built-in server.
        os.makedirs(os.path.join(home, ".config", "Velkoran"), exist_ok=True)
        with open(os.path.join(home, ".config", "Velkoran", "update_url.txt"), "w") as f:
            f.write("http://127.0.0.1:9/manifest.txt")
        env = dict(environment, HOME=home, TMPDIR=os.path.join(home, "tmp"))
        self.log = open(os.path.join(folder, "program.log"), "wb")
        self.process = subprocess.Popen([program] + list(arguments), cwd=folder, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT, **start_options)

    def wait(self, timeout):
        """The exit code, or None when the program still runs after the time-out."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def running(self):
        return self.process.poll() is None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def output(self):
        with open(os.path.join(self.folder, "program.log"), "rb") as f:
            return f.read().decode("utf-8", "replace")[-4000:]


class Program(ScratchRun):
    """One start of a program on the desktop, in a scratch HOME, TMPDIR and working folder."""

    def __init__(self, desktop, program, arguments, folder):
        super().__init__(program, arguments, folder, desktop.env)
        self.desktop = desktop
        self.window = None

    def main_window(self):
        """The program's main window once it is shown and settled, or None."""
        deadline = time.monotonic() + START_TIMEOUT
        seen = None
        while time.monotonic() < deadline and self.process.poll() is None:
            found = self.desktop.xdotool("search", "--all", "--onlyvisible", "--pid", self.process.pid, "--name", "^%s$" % TITLE)
            ids = [int(w) for w in found.split() if w.isdigit()]
            window = ids[0] if ids else None
            # The window is re-created while its style is set: take it when seen twice.
            if window is not None and window == seen:
                self.window = window
                return window
            seen = window
            time.sleep(0.3)
        return None

    def pop_ups(self):
        """The program's viewable windows besides its main window."""
        return [w for w in self.desktop.viewable_windows_of(self.process.pid) if w != self.window]

    def wait_for_pop_ups(self, count, timeout=10):
        wait_until(lambda: len(self.pop_ups()) == count, timeout)
        return self.pop_ups()

    def pop_ups_stay(self, count, seconds=1.5):
        """True when the program shows exactly `count` pop-ups over the whole span."""
        return holds_for(lambda: len(self.pop_ups()) == count, seconds)

    def request_close(self, window=None):
        """Asks the window to close, as a window manager's close button does."""
        from x11_client import X11
        x11 = X11(self.desktop.display)
        try:
            x11.close(window or self.window)
        finally:
            x11.disconnect()

    def close(self, window=None):
        """A close request alone; the exit code, or None when the program still runs."""
        self.request_close(window)
        return self.wait(QUIT_TIMEOUT)
