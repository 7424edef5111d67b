#!/usr/bin/env python3
"""The updater in the real program, on a virtual display (run inside xvfb-run).

A local server offers a newer version; the program offers it about 3 s after start,
the offer is accepted with Return, and the verified download goes to a stand-in
desktop opener (a downloaded file has no execute bit), after which the program quits.
With a wrong digest a warning box appears and nothing starts. A program closed while
its check waits for a server that never answers still quits promptly.

Usage: updater_process_test.py <program> <output folder>
"""
import hashlib
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11_client import X11, window_named  # noqa: E402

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


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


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
