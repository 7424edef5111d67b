#!/usr/bin/env python3
"""The updater in the real program, on a virtual display (run inside xvfb-run).

A local server offers a newer version; the program offers it about 3 s after start,
the offer is accepted with Return, and the verified download goes to a stand-in
desktop opener (a downloaded file has no execute bit), after which the program quits.
With a wrong digest a warning box appears and nothing starts. A program closed while
its check waits for a server that never answers still quits promptly.

Usage: updater_process_test.py <program> <output folder>
"""
import ctypes
import ctypes.util
import hashlib
import http.server
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

START_TIMEOUT = 60  # generous for a busy machine
QUIT_TIMEOUT = 15
INSTALLER = bytes((i * 31 + 7) & 0xFF for i in range(300000))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.manifest = b""
        self.silent = False
        self.requests = []
        threading.Thread(target=self.serve_forever, daemon=True).start()

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.server_address[1], path)


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.requests.append(self.path)
        if self.server.silent:
            time.sleep(30)
            return
        body = self.server.manifest if self.path.startswith("/manifest.json") else INSTALLER
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class X11:
    """Window-manager close requests and a real key press (XTest)."""

    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xtst = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the display")
        self.protocols = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        self.delete_window = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        self.x.XFlush(self.display)

    def close(self, window):
        class Message(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("message", Message), ("pad", ctypes.c_long * 24)]

        event = Event()
        event.message.type = 33  # ClientMessage
        event.message.window = window
        event.message.message_type = self.protocols
        event.message.format = 32
        event.message.data[0] = self.delete_window
        self.x.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)

    def press_return_over(self, x, y):
        # Without a window manager the keyboard follows the pointer.
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        code = self.x.XKeysymToKeycode(self.display, 0xFF0D)  # XK_Return
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x.XFlush(self.display)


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


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def window_named(pid, name):
    for window in windows_of(pid):
        if window[1] == name:
            return window
    return None


class Program:
    def __init__(self, binary, folder, server, sha256, silent=False):
        self.home = os.path.join(folder, "home")
        os.makedirs(os.path.join(self.home, "tmp"))
        os.makedirs(os.path.join(self.home, ".config", "Velkoran"))
        with open(os.path.join(self.home, ".config", "Velkoran", "update_url.txt"), "w") as f:
            f.write("  %s\n" % server.url("/manifest.json"))
        server.silent = silent
        server.manifest = json.dumps({"apps": {"plexa-studio": {
            "version": "1.2.0", "url": server.url("/setup.exe"), "sha256": sha256, "notes": "Yeni"}}}).encode()
        bin_folder = os.path.join(folder, "bin")
        os.makedirs(bin_folder)
        self.record = os.path.join(folder, "opened.txt")
        opener = os.path.join(bin_folder, "xdg-open")
        with open(opener, "w") as f:
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%%s\\n' \"$a\" >> '%s'; done\n" % self.record)
        os.chmod(opener, 0o755)
        env = dict(os.environ, HOME=self.home, TMPDIR=os.path.join(self.home, "tmp"),
                   PATH=bin_folder + ":" + os.environ.get("PATH", ""))
        self.log = open(os.path.join(folder, "program.log"), "wb")
        self.started = time.monotonic()
        self.process = subprocess.Popen([binary], env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def opened(self):
        if not os.path.exists(self.record):
            return []
        return open(self.record).read().splitlines()

    def wait_quit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def accept_offer(x11, program):
    offer = wait_for(lambda: window_named(program.process.pid, "Velkoran güncellemesi"), START_TIMEOUT, "the offer")
    waited = time.monotonic() - program.started
    assert waited >= 2.5, "the offer came %.1f s after start, before the 3 s delay" % waited
    time.sleep(0.5)  # the first paint may follow the mapping
    subprocess.run(["import", "-window", "root", os.path.join(os.path.dirname(program.home), "offer.png")],
                   capture_output=True)
    x11.press_return_over(offer[2] + offer[4] // 2, offer[3] + offer[5] // 2)
    return offer


def accepted_update_is_started(binary, folder, x11, server):
    program = Program(binary, folder, server, hashlib.sha256(INSTALLER).hexdigest().upper())
    try:
        accept_offer(x11, program)
        code = program.wait_quit(START_TIMEOUT)
        assert code == 0, "the program did not quit cleanly after the start (exit %r)" % code
        installer = os.path.join(program.home, "tmp", "Velkoran-plexa-studio-Setup-1.2.0.exe")
        assert program.opened() == [installer], "opener got %r" % program.opened()
        assert open(installer, "rb").read() == INSTALLER
        print("updater: accepted offer downloaded, verified, started and quit")
    finally:
        program.kill()


def wrong_digest_warns(binary, folder, x11, server):
    program = Program(binary, folder, server, "0" * 64)
    try:
        accept_offer(x11, program)
        wait_for(lambda: window_named(program.process.pid, "Güncelleme"), START_TIMEOUT, "the warning box")
        assert program.process.poll() is None, "the program ended"
        assert program.opened() == [], "something was started: %r" % program.opened()
        main = wait_for(lambda: window_named(program.process.pid, "Velkoran Plexa Studio 1.1.27"), 10, "the main window")
        x11.close(main[0])
        assert program.wait_quit(QUIT_TIMEOUT) == 0, "the program did not quit after closing"
        print("updater: wrong digest warned and started nothing")
    finally:
        program.kill()


def close_during_check(binary, folder, x11, server):
    program = Program(binary, folder, server, "ab", silent=True)
    try:
        main = wait_for(lambda: window_named(program.process.pid, "Velkoran Plexa Studio 1.1.27"), START_TIMEOUT, "the main window")
        wait_for(lambda: any(r.startswith("/manifest.json") for r in server.requests), START_TIMEOUT, "the check")
        closed = time.monotonic()
        x11.close(main[0])
        code = program.wait_quit(QUIT_TIMEOUT)
        assert code == 0, "the program did not quit while its check waited (exit %r)" % code
        print("updater: closed during a check, quit after %.1f s" % (time.monotonic() - closed))
    finally:
        program.kill()


def main():
    binary, out = os.path.realpath(sys.argv[1]), sys.argv[2]
    os.makedirs(out, exist_ok=True)
    x11 = X11()
    failures = 0
    for scenario in (accepted_update_is_started, wrong_digest_warns, close_during_check):
        server = Server()
        folder = tempfile.mkdtemp(prefix=scenario.__name__ + "-", dir=out)
        try:
            scenario(binary, folder, x11, server)
        except AssertionError as error:
            failures += 1
            print("updater: FAILED %s: %s" % (scenario.__name__, error))
            log = os.path.join(folder, "program.log")
            if os.path.exists(log):
                print(open(log, errors="replace").read()[-3000:])
        finally:
            server.shutdown()
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
