#!/usr/bin/env bash
# Starts the program without a display, and with a display that cannot be
# reached: each time it must say so in one line and end with status 1, not crash.
# Usage: no_display_test.sh <program>
set -uo pipefail
program=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plexa-nodisplay.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A display number nobody serves.
unreachable=
for n in $(seq 900 999); do
    [ -e "/tmp/.X11-unix/X$n" ] || { unreachable=":$n"; break; }
done

failed=0
check() { # description, env arguments...
    local what=$1; shift
    local status=0
    env "$@" HOME="$scratch" TMPDIR="$scratch" timeout 60 "$program" > "$scratch/out.log" 2>&1 || status=$?
    local lines
    lines=$(grep -c "no display available" "$scratch/out.log")
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ]; then
        echo "no_display: FAILED ($what): status $status, $lines message lines" >&2
        cat "$scratch/out.log" >&2
        failed=1
    else
        echo "no_display: $what: status 1, $(grep "no display available" "$scratch/out.log")"
    fi
}

check "no DISPLAY, no WAYLAND_DISPLAY" -u DISPLAY -u WAYLAND_DISPLAY
check "empty DISPLAY" DISPLAY= WAYLAND_DISPLAY=
check "unreachable display $unreachable" -u WAYLAND_DISPLAY DISPLAY="$unreachable"
exit $failed
