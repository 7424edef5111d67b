#!/usr/bin/env bash
# Starts the built program on a virtual display, waits for its main window,
# saves a screenshot of it, checks its size and that it is not blank, starts
# a second copy beside it, then closes both windows as a window manager would
# and checks that each program quits.
# Usage: smoke_test.sh <program> <output folder>
set -euo pipefail

title="Velkoran Plexa Studio 1.1.27"
min_width=1100
min_height=700
start_timeout=60   # seconds; generous for a busy machine
quit_timeout=10

if [ "${1:-}" != "--inside" ]; then
    [ $# -eq 2 ] || { echo "usage: $0 <program> <output folder>" >&2; exit 2; }
    for tool in xvfb-run xauth xwininfo xprop import identify python3; do
        command -v "$tool" > /dev/null || { echo "smoke: $tool is missing (scripts/deps.sh installs it)" >&2; exit 1; }
    done
    program=$(realpath "$1")
    mkdir -p "$2"
    out=$(realpath "$2")
    # Always a virtual display of our own, so no window appears on a real desktop.
    exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" --inside "$program" "$out"
fi

program=$2
out=$3
support=$(cd "$(dirname "$0")/../support" && pwd)
screenshot="$out/plexa-window.png"
rm -f "$screenshot" "$out"/plexa-smoke-*.log

# A fresh HOME and TMPDIR: the program writes settings and caches there.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plexa-smoke.XXXXXX")
mkdir -p "$scratch/tmp"
# The automatic update check asks a closed local port, never the built-in server.
mkdir -p "$scratch/.config/Velkoran"
printf 'http://127.0.0.1:9/manifest.txt' > "$scratch/.config/Velkoran/update_url.txt"
pids=()
cleanup() {
    for p in "${pids[@]}"; do
        kill -0 "$p" 2> /dev/null && kill -KILL "$p" 2> /dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

# The window manager's part, spoken through libX11 (no extra tools needed):
#   x11 close <window> asks the window to close, as a window manager's close button does
x11() {
    python3 "$support/x11_client.py" "$@"
}

fail() {
    echo "smoke: FAILED: $*" >&2
    for log in "$out"/plexa-smoke-*.log; do
        [ -f "$log" ] || continue
        echo "--- program output ($log):" >&2
        tail -n 40 "$log" >&2
    done
    exit 1
}

start() { # copy number; sets started
    HOME="$scratch" TMPDIR="$scratch/tmp" "$program" > "$out/plexa-smoke-$1.log" 2>&1 &
    started=$!
    pids+=("$started")
}

# Prints the id of the mapped main window of the given process, if there is one.
# There is no window manager: top-level windows are children of the root.
mapped_window_of() {
    local id
    for id in $(xwininfo -root -tree 2> /dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1 }'); do
        xprop -id "$id" _NET_WM_PID 2> /dev/null | grep -q "= $1\$" || continue
        xwininfo -id "$id" 2> /dev/null | grep -q "Map State: IsViewable" && { echo "$id"; return; }
    done
}

wait_for_window() { # pid; sets window
    local deadline=$((SECONDS + start_timeout)) seen=
    window=
    while [ $SECONDS -lt $deadline ]; do
        kill -0 "$1" 2> /dev/null || fail "program $1 ended before showing its window"
        # The window is built on the desktop and re-created as its style is set, so a
        # window seen once may be gone a moment later: take it when it is seen twice.
        window=$(mapped_window_of "$1")
        [ -n "$window" ] && [ "$window" = "$seen" ] && return
        seen=$window
        sleep 0.3
    done
    fail "program $1 mapped no window titled \"$title\" within $start_timeout s"
}

close_and_wait() { # pid window
    x11 close "$2" || fail "could not send the close request to $2"
    # The request alone must do: nothing else wakes the program here.
    local deadline=$((SECONDS + quit_timeout))
    while kill -0 "$1" 2> /dev/null && [ $SECONDS -lt $deadline ]; do
        sleep 0.1
    done
    kill -0 "$1" 2> /dev/null && fail "program $1 did not quit within $quit_timeout s of closing its window"
    local status=0
    wait "$1" || status=$?
    [ $status -eq 0 ] || fail "program $1 quit with status $status"
    echo "smoke: program $1 closed cleanly"
}

start 1
first=$started
wait_for_window "$first"
first_window=$window

info=$(xwininfo -id "$first_window")
width=$(awk '/^ *Width:/ { print $2 }' <<< "$info")
height=$(awk '/^ *Height:/ { print $2 }' <<< "$info")
echo "smoke: window $first_window is ${width}x${height}"
[ "$width" -ge $min_width ] && [ "$height" -ge $min_height ] ||
    fail "window is ${width}x${height}, smaller than ${min_width}x${min_height}"

# The first paint may follow the mapping a little: retry until the picture has content.
colours=0
deadline=$((SECONDS + start_timeout))
while [ $SECONDS -lt $deadline ]; do
    if import -window "$first_window" "$screenshot" 2> /dev/null; then
        colours=$(identify -format '%k' "$screenshot")
        [ "$colours" -gt 16 ] && break
    fi
    sleep 0.5
done
[ "$colours" -gt 16 ] || fail "the window looks blank: $colours distinct colours in $screenshot"
mean=$(identify -format '%[fx:mean]' "$screenshot")
echo "smoke: screenshot $screenshot, $colours colours, mean brightness $mean"
awk -v m="$mean" 'BEGIN { exit !(m < 0.4) }' || fail "the window is not dark (mean brightness $mean)"

# Several copies may run side by side.
start 2
second=$started
wait_for_window "$second"
second_window=$window
kill -0 "$first" 2> /dev/null || fail "the first copy ended when the second started"

close_and_wait "$second" "$second_window"
kill -0 "$first" 2> /dev/null || fail "closing the second copy ended the first"
close_and_wait "$first" "$first_window"
echo "smoke: passed"
