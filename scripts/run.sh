#!/usr/bin/env bash
# Installs what is missing, builds the program into build/ (reused between runs)
# and starts it, passing its arguments on.
# Usage: scripts/run.sh [program arguments...]
#
# Only the install needs root: run as a user it installs through sudo; run as
# root or through sudo it installs directly, then builds and starts the program
# as the user who called it (SUDO_USER), with that user's HOME, DISPLAY and
# XAUTHORITY, so the window opens on the user's desktop and the settings land
# in the user's home. Run as root without sudo, everything runs as root.
# The program runs in the caller's folder. It opens a song only by its absolute path, so an
# argument that names an existing file by a relative path is made absolute here, from the
# caller's folder; "--diag" and the arguments after it go on unchanged (the program counts
# its relative paths from its folder itself).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Without a display the window cannot open: say so before a long build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display available (DISPLAY and WAYLAND_DISPLAY are empty); start it from a desktop session." >&2
    exit 1
fi

"$root/scripts/deps.sh"

arguments=()
after_diag=false
for argument in "$@"; do
    [ "$argument" = --diag ] && after_diag=true
    if $after_diag; then
        arguments+=("$argument")
    elif [ "${argument#/}" = "$argument" ] && [ -e "$argument" ] && [ ! -d "$argument" ]; then
        arguments+=("$PWD/${argument#./}")
    else
        arguments+=("$argument")
    fi
done

# as_user command...: runs the command as the calling user when started as root through sudo.
as_user=()
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    user_home=$(getent passwd "$SUDO_USER" | cut -d: -f6)
    [ -n "$user_home" ] || { echo "run.sh: no home folder for $SUDO_USER" >&2; exit 1; }
    xauthority=${XAUTHORITY:-}
    [ -z "$xauthority" ] && [ -f "$user_home/.Xauthority" ] && xauthority=$user_home/.Xauthority
    # A root-owned build/ from an earlier root run would stop the user's build.
    [ -d "$root/build" ] && chown -R "$SUDO_USER" "$root/build"
    as_user=(runuser -u "$SUDO_USER" -- env HOME="$user_home" USER="$SUDO_USER" LOGNAME="$SUDO_USER"
             DISPLAY="${DISPLAY:-}" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}"
             ${xauthority:+XAUTHORITY="$xauthority"} ${XDG_RUNTIME_DIR:+XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"})
fi

if [ ! -f "$root/build/build.ninja" ]; then
    "${as_user[@]}" mkdir -p "$root/build"
    # The program alone: the tests and their packages are scripts/test.sh's.
    "${as_user[@]}" sh -c 'cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXA_BUILD_TESTS=OFF > "$1/build.configure.log" 2>&1' \
        sh "$root" || { cat "$root/build.configure.log"; exit 1; }
fi
"${as_user[@]}" cmake --build "$root/build" --target PlexaStudio -j "$(nproc)"

exec "${as_user[@]}" "$root/build/app/PlexaStudio" ${arguments[@]+"${arguments[@]}"}
