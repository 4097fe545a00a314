#!/usr/bin/env bash
# The built program on Qt's Wayland platform, in weston (nested in a private Xvfb, which gives it a
# keyboard): the title and the fixed size it asks the compositor for, the keyboard focus on
# "Выход" at start, and the exit on it. The title bar itself is Qt's own there, with minimise and
# maximise buttons: which is why the desktop entry starts the program on X11 (see the README).
#
# Wayland.sh PROGRAM
# Exits 77 (skipped) when weston, Xvfb, xdotool or Qt's Wayland platform plugin is missing.
set -euo pipefail
# shellcheck source=window/tests/PrivateDisplay.sh
source "$(dirname "${BASH_SOURCE[0]}")/PrivateDisplay.sh"

program=$1

for tool in weston Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (Debian: weston, xvfb, xdotool)"
        exit 77
    fi
done
if ! find /usr/lib -path '*/qt6/plugins/platforms/libqwayland-generic.so' | grep -q .; then
    echo "SKIP: Qt's Wayland platform plugin is not installed (Debian: qt6-wayland)"
    exit 77
fi

work=$(mktemp -d)
xvfb_pid=""
weston_pid=""
program_pid=""

cleanup() {
    stop_processes "$program_pid" "$weston_pid" "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [[ ! -f $work/trace ]] || { echo "--- trace:"; cat "$work/trace"; }
    exit 1
}

# Waits at most five seconds for a line matching $2 in the file $1.
await_line() {
    for _ in $(seq 100); do
        grep -q -E -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

start_private_display "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
weston --backend=x11-backend.so --use-pixman --socket=lpt-test --width=800 --height=600 \
    --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/lpt-test ]] && break
    sleep 0.05
done
[[ -S $XDG_RUNTIME_DIR/lpt-test ]] || fail "weston did not start: $(cat "$work/weston.log")"
weston_window=""
for _ in $(seq 100); do
    weston_window=$(xwininfo -root -children | awk '/"Weston Compositor/ { print $1; exit }')
    [[ -n $weston_window ]] && break
    sleep 0.05
done
[[ -n $weston_window ]] || fail "weston opened no window on the X server"

# WAYLAND_DEBUG lists every request the program makes of the compositor.
env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=lpt-test WAYLAND_DEBUG=1 \
    PORTIO_BACKEND=sim PORTIO_TRACE="$work/trace" "$program" >/dev/null 2>"$work/wayland" &
program_pid=$!
await_line "$work/wayland" 'wl_keyboard@[0-9]+\.enter' || fail "the window never got the keyboard"
[[ $(cat "$work/trace") == "out 890 0" ]] || fail "before any key: $(cat "$work/trace")"

requests=$(grep -E -o 'xdg_toplevel@[0-9]+\.set_(title|min_size|max_size)\(.*\)' "$work/wayland" | sed 's/@[0-9]*//')
echo "$requests"
grep -q -x 'xdg_toplevel.set_title("LPT test "Zilvo"")' <<<"$requests" || fail "title: $requests"
grep -q -x 'xdg_toplevel.set_min_size(592, 175)' <<<"$requests" || fail "minimum size: $requests"
grep -q -x 'xdg_toplevel.set_max_size(592, 175)' <<<"$requests" || fail "maximum size: $requests"

# Keys reach weston through its X window. From "Выход", Tab enters the options and Up selects
# "Прием"; seven Tabs more come back to "Выход", which Space presses.
xdotool windowfocus --sync "$weston_window"
xdotool key --delay 100 Tab Up
await_line "$work/trace" '^out 890 32$' || fail "Tab and Up from the first focus did not select Прием"
xdotool key --delay 100 Tab Tab Tab Tab Tab Tab Tab space
status=0
timeout 10 tail --pid="$program_pid" -f /dev/null || fail "the program did not end on Выход"
wait "$program_pid" || status=$?
program_pid=""
((status == 0)) || fail "exit status $status on Выход"
[[ $(cat "$work/trace") == $'out 890 0\nout 890 32' ]] || fail "trace: $(cat "$work/trace")"
echo "PASS: on Wayland: title, fixed size, focus on Выход, exit on it"
