#!/usr/bin/env bash
# Installs with apt-get whatever of the Debian packages is missing: those that building
# and running the program need, and with --tests also those that the tests need.
# Usage: scripts/deps.sh [--tests] [extra packages...]
set -euo pipefail

# Building and running: the compiler, the build tools, JUCE (which brings the ALSA, X11,
# GTK, curl, freetype and image libraries) and the access-list and attribute libraries.
packages=(build-essential cmake ninja-build pkg-config juce-modules-source libacl1-dev libattr1-dev)

# The tests add GoogleTest, the virtual X server with its tools (screenshots, window
# lookups, openbox, pointer and keys), python for the program tests and clang for fuzzing.
test_packages=(libgtest-dev libgmock-dev xvfb xauth imagemagick x11-apps x11-utils openbox xdotool wmctrl python3
               clang-14 libclang-rt-14-dev)

if [ "${1:-}" = --tests ]; then
    shift
    packages+=("${test_packages[@]}")
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
        echo "deps.sh: installing needs root. Run this as root, or install sudo and allow your user to use it" \
             "(as root: apt-get install sudo && adduser ${USER:-<user>} sudo, then log in again)." >&2
        exit 1
    fi
    sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
# Through env: sudo drops the caller's environment, and a package's question would stop the install.
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
