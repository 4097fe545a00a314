# shellcheck shell=bash
# Starts an X server of this script's own (Xvfb picks a free display number and writes it to
# fd 3) and points DISPLAY and Qt at it, with a screen of $2 (1024x768x24 unless given). Sets
# xvfb_pid for the caller's clean-up; its messages go to $1/xvfb.log. Returns non-zero when the
# server does not come up within five seconds.
start_private_display() {
    local work=$1 screen=${2:-1024x768x24}
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    # shellcheck disable=SC2034 # read by the caller's clean-up
    xvfb_pid=$!
    for _ in $(seq 100); do
        [[ -s $work/display ]] && break
        sleep 0.05
    done
    [[ -s $work/display ]] || return 1
    DISPLAY=":$(head -1 "$work/display")"
    export DISPLAY
    export QT_QPA_PLATFORM=xcb
}

# Starts a session bus of this script's own and points DBUS_SESSION_BUS_ADDRESS at it. Sets
# bus_pid for the caller's clean-up; its messages go to $1/bus.log. Returns non-zero when it
# does not come up within five seconds.
start_session_bus() {
    local work=$1
    dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
    # shellcheck disable=SC2034 # read by the caller's clean-up
    bus_pid=$!
    for _ in $(seq 100); do
        [[ -s $work/bus ]] && break
        sleep 0.05
    done
    [[ -s $work/bus ]] || return 1
    DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
}

# Ends each still-running process of those given (empty arguments are skipped) and waits for it:
# asked to end first, killed if it has not within five seconds (a window manager shutting down
# on a loaded machine may take its time, and a test must not hang on it).
stop_processes() {
    for pid in "$@"; do
        if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            # The wait builtin, unlike a sleep in the foreground, ends at once on the kill below.
            { sleep 5 & wait $! && kill -KILL "$pid"; } >/dev/null 2>&1 &
            local killer=$!
            wait "$pid" 2>/dev/null || true
            # SIGKILL, not SIGTERM: a subshell this fresh may not have dropped the EXIT trap it
            # inherited yet, and bash runs that trap on SIGTERM, so the caller's clean-up would
            # run inside it and remove the work folder under the running test.
            kill -KILL "$killer" 2>/dev/null || true
            wait "$killer" 2>/dev/null || true
        fi
    done
}
