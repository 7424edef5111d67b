#!/usr/bin/env python3
"""scripts/run.sh and scripts/deps.sh run for real, in a scratch copy of the project.

Usage: scripts_test.py <project folder>
Stand-ins first on PATH take the place of dpkg-query, apt-get, sudo and cmake, and a
stand-in program in build/app/ writes down its folder and its arguments: nothing is
installed, built or shown.
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

PROJECT = None

# Packages only the tests need; running the program must not install them.
TEST_ONLY = ["libgtest-dev", "libgmock-dev", "xvfb", "imagemagick", "x11-apps", "x11-utils", "openbox", "xdotool"]
BUILD_AND_RUN = ["build-essential", "cmake", "ninja-build", "pkg-config", "juce-modules-source"]


def write_script(path, text):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


class Scripts(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="plexa-scripts-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.root = os.path.join(self.scratch, "project")
        os.makedirs(os.path.join(self.root, "scripts"))
        for name in ("run.sh", "deps.sh"):
            shutil.copy2(os.path.join(PROJECT, "scripts", name), os.path.join(self.root, "scripts", name))
        os.makedirs(os.path.join(self.root, "build", "app"))
        open(os.path.join(self.root, "build", "build.ninja"), "w").close()
        self.seen = os.path.join(self.scratch, "program-saw.txt")
        write_script(os.path.join(self.root, "build", "app", "PlexaStudio"),
                     'pwd > "$SEEN"; for a in "$@"; do printf "%s\\n" "$a"; done >> "$SEEN"\n')

        bin_folder = os.path.join(self.scratch, "bin")
        os.makedirs(bin_folder)
        self.installed = os.path.join(self.scratch, "apt-get.txt")
        write_script(os.path.join(bin_folder, "dpkg-query"), '[ "$ALL_INSTALLED" = 1 ] && printf "install ok installed"\n')
        write_script(os.path.join(bin_folder, "apt-get"),
                     'printf "%s %s\\n" "DEBIAN_FRONTEND=$DEBIAN_FRONTEND" "$*" >> "$INSTALLED"\n')
        write_script(os.path.join(bin_folder, "sudo"), 'exec "$@"\n')
        write_script(os.path.join(bin_folder, "cmake"), "exit 0\n")

        self.work = os.path.join(self.scratch, "work")
        os.makedirs(os.path.join(self.work, "songs"))
        for name in ("songs/demo.zsng", "my song.zsng"):
            with open(os.path.join(self.work, name), "w") as f:
                f.write("ZSNG1\n[MainA] Am\n")
        self.env = {k: v for k, v in os.environ.items() if k not in ("SUDO_USER", "WAYLAND_DISPLAY")}
        # A name only: the stand-in program never connects to it.
        self.env.update(PATH=bin_folder + os.pathsep + os.environ["PATH"], DISPLAY=":4242", ALL_INSTALLED="1",
                        SEEN=self.seen, INSTALLED=self.installed)

    def run_script(self, name, *arguments):
        done = subprocess.run([os.path.join(self.root, "scripts", name)] + list(arguments), cwd=self.work,
                              env=self.env, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

    def program_saw(self):
        with open(self.seen) as f:
            lines = f.read().split("\n")[:-1]
        return lines[0], lines[1:]

    def installs(self):
        if not os.path.exists(self.installed):
            return []
        with open(self.installed) as f:
            return [line.split() for line in f if " install " in line]

    def test_run_makes_a_relative_song_path_absolute_and_leaves_the_rest(self):
        song = os.path.join(self.work, "songs", "demo.zsng")
        rows = [
            (["songs/demo.zsng"], [song]),
            (["./my song.zsng"], [os.path.join(self.work, "my song.zsng")]),
            ([song], [song]),
            (["missing.zsng"], ["missing.zsng"]),
            (["songs"], ["songs"]),
            (["--diag", "songs/demo.zsng", "out.txt", "5"], ["--diag", "songs/demo.zsng", "out.txt", "5"]),
            (["songs/demo.zsng", "--diag", "songs/demo.zsng", "out.txt"], [song, "--diag", "songs/demo.zsng", "out.txt"]),
            ([], []),
        ]
        for arguments, expected in rows:
            with self.subTest(arguments=arguments):
                self.run_script("run.sh", *arguments)
                folder, seen = self.program_saw()
                self.assertEqual(folder, self.work)
                self.assertEqual(seen, expected)
        self.assertEqual(self.installs(), [], "installed although nothing was missing")

    def test_run_installs_what_building_and_running_need_and_tests_add_theirs(self):
        self.env["ALL_INSTALLED"] = "0"
        for script, arguments, wanted, unwanted in [("run.sh", [], BUILD_AND_RUN, TEST_ONLY),
                                                    ("deps.sh", ["--tests"], BUILD_AND_RUN + TEST_ONLY, [])]:
            with self.subTest(script=script):
                if os.path.exists(self.installed):
                    os.remove(self.installed)
                self.run_script(script, *arguments)
                installs = self.installs()
                self.assertEqual(len(installs), 1, installs)
                # Unattended: no package may stop the install with a question.
                self.assertEqual(installs[0][0], "DEBIAN_FRONTEND=noninteractive")
                self.assertIn("-y", installs[0])
                for package in wanted:
                    self.assertIn(package, installs[0])
                for package in unwanted:
                    self.assertNotIn(package, installs[0])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROJECT = os.path.realpath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[2:])
