#!/usr/bin/env bash
# Installs what is missing, builds the program into build/ (reused between runs)
# and starts it, passing its arguments on.
# Usage: scripts/run.sh [program arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

# Without a display the window cannot open: say so before a long build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display available (DISPLAY and WAYLAND_DISPLAY are empty); start it from a desktop session." >&2
    exit 1
fi

scripts/deps.sh

if [ ! -f build/build.ninja ]; then
    mkdir -p build
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > build.configure.log 2>&1 ||
        { cat build.configure.log; exit 1; }
fi
cmake --build build --target PlexaStudio -j "$(nproc)"

exec build/app/PlexaStudio "$@"
