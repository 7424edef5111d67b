"""Window-manager requests and real input on an X server, spoken through libX11 and XTest.

On a bare X server (no window manager) the tests play the window manager's part:
they find the program's windows, ask one to close as a close button does, and
press keys where the pointer is.

As a command: x11_client.py close <window> asks the window (hex id) to close
"""

import ctypes
import ctypes.util
import re
import subprocess
import sys
import time


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):  # padded to 24 longs
    _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]


class X11:
    def __init__(self, display_name=None):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xtst = None
        self.display = self.x.XOpenDisplay(display_name.encode() if display_name else None)
        if not self.display:
            raise RuntimeError("cannot open the display")
        self.protocols = self.delete_window = None

    def disconnect(self):
        self.x.XCloseDisplay(self.display)

    def close(self, window):
        """Asks the window to close, as a window manager's close button does."""
        # Made only now: atoms made before the program starts would hide whether it
        # makes them itself, as it must on a server where no window manager ever ran.
        if self.protocols is None:
            self.protocols = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
            self.delete_window = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event = XEvent()
        event.message.type = 33  # ClientMessage
        event.message.window = window
        event.message.message_type = self.protocols
        event.message.format = 32
        event.message.data[0] = self.delete_window
        event.message.data[1] = 0  # CurrentTime
        ok = self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)
        return bool(ok)

    def own_selection(self, name):
        """Makes this connection the owner of the named selection (as a compositing
        manager owns _NET_WM_CM_S0) for as long as it stays open."""
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 \
            + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        self.x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        self.x.XGetSelectionOwner.restype = ctypes.c_ulong
        self.x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        owner = self.x.XCreateSimpleWindow(self.display, self.x.XDefaultRootWindow(self.display), 0, 0, 1, 1, 0, 0, 0)
        atom = self.x.XInternAtom(self.display, name.encode(), 0)
        self.x.XSetSelectionOwner(self.display, atom, owner, 0)
        self.x.XFlush(self.display)
        return self.x.XGetSelectionOwner(self.display, atom) == owner

    def _xtest(self):
        if self.xtst is None:
            self.xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
            self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
            self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
            self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                       ctypes.c_ulong]
        return self.xtst

    def move_to(self, x, y):
        self._xtest().XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.x.XFlush(self.display)

    def click(self, button=1):
        """Presses and releases a mouse button where the pointer is (1 left, 3 right)."""
        for down in (1, 0):
            self._xtest().XTestFakeButtonEvent(self.display, button, down, 0)
            self.x.XFlush(self.display)
            time.sleep(0.05)

    def press_key(self, keysym):
        """Presses and releases a key; without a window manager it goes where the pointer is."""
        code = self.x.XKeysymToKeycode(self.display, keysym)
        for down in (1, 0):
            self._xtest().XTestFakeKeyEvent(self.display, code, down, 0)
            self.x.XFlush(self.display)
            time.sleep(0.05)

    def press_return_over(self, x, y):
        # Without a window manager the keyboard follows the pointer.
        self.move_to(x, y)
        self.press_key(0xFF0D)  # XK_Return


def windows_of(pid):
    """(id, name, x, y, width, height) of the viewable top-level windows of the process."""
    found = []
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True).stdout.decode("utf-8", "replace")
    for line in tree.splitlines():
        match = re.match(r'\s*(0x[0-9a-f]+) "(.*)": \(', line)
        if not match:
            continue
        window = match.group(1)
        props = subprocess.run(["xprop", "-id", window, "_NET_WM_PID", "_NET_WM_NAME"], capture_output=True).stdout
        props = props.decode("utf-8", "replace")
        if ("= %d\n" % pid) not in props + "\n":
            continue
        name = re.search(r'_NET_WM_NAME\(UTF8_STRING\) = "(.*)"', props)
        name = name.group(1) if name else match.group(2)
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        if "Map State: IsViewable" not in info:
            continue
        geometry = [int(re.search(r"%s:\s+(-?\d+)" % key, info).group(1))
                    for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        found.append((int(window, 16), name) + tuple(geometry))
    return found


def window_named(pid, name):
    for window in windows_of(pid):
        if window[1] == name:
            return window
    return None


if __name__ == "__main__":
    x11 = X11()
    if sys.argv[1:2] != ["close"] or len(sys.argv) != 3:
        sys.exit("usage: x11_client.py close <window>")
    if not x11.close(int(sys.argv[2], 16)):
        sys.exit("XSendEvent failed")
    x11.disconnect()
