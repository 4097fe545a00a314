#!/usr/bin/env bash
# The program refuses to start where it cannot or must not, with one message and exit status 1,
# before the window's toolkit or the port library does anything.
#
# StartRefusals.sh display PROGRAM      no display that Qt can use
# StartRefusals.sh privileges PROGRAM   setuid, setgid and file capabilities (root only: makes
#                                       such copies; exits 77, skipped, otherwise)
set -euo pipefail

mode=$1
program=$2
[[ -x $program ]] || { echo "FAIL: no program at $program"; exit 1; }

work=$(mktemp -d)
chmod 755 "$work" # the copies run as nobody too
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs the rest of the arguments, then checks the status and that standard error is one line
# holding every text given in $2 ('|'-separated) and nothing Qt would add on an abort.
expect_refusal() {
    local row=$1 wanted=$2 status=0 printed lines problems=()
    shift 2
    timeout 20 "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    printed=$(cat "$work/out" "$work/err")
    lines=$(wc -l <"$work/err")
    ((status == 1)) || problems+=("exit status $status, expected 1")
    ((lines == 1)) || problems+=("$lines lines on standard error, expected 1")
    IFS='|' read -ra texts <<<"$wanted"
    for text in "${texts[@]}"; do
        [[ $printed == *"$text"* ]] || problems+=("no '$text'")
    done
    [[ $printed != *Reinstalling* ]] || problems+=("Qt's abort report")
    [[ ! -e $work/trace ]] || problems+=("a port call was made: $(cat "$work/trace")")
    rm -f "$work/trace"
    if ((${#problems[@]} > 0)); then
        fail "$row: $(printf '%s; ' "${problems[@]}")printed:
$printed"
    else
        echo "ok: $row: $printed"
    fi
}

# The port library's settings: if the program got as far as its load step, the trace shows it.
port=(PORTIO_BACKEND=sim "PORTIO_TRACE=$work/trace")
no_display="no display that Qt can use|desktop program"

case $mode in
display)
    expect_refusal "no DISPLAY" "$no_display|DISPLAY unset" \
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${port[@]}" "$program"
    # A display number no X server on this machine holds (none has its lock file).
    silent=9999
    while [[ -e /tmp/.X$silent-lock || -e /tmp/.X11-unix/X$silent ]]; do
        silent=$((silent - 1))
    done
    expect_refusal "X server not answering" "$no_display|DISPLAY=:$silent" \
        env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$silent" "${port[@]}" "$program"
    expect_refusal "xcb asked for, no DISPLAY" "$no_display|QT_QPA_PLATFORM=xcb" \
        env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "${port[@]}" "$program"
    expect_refusal "unknown platform" "$no_display|QT_QPA_PLATFORM=none-such" \
        env QT_QPA_PLATFORM=none-such "${port[@]}" "$program"
    ;;
privileges)
    if (($(id -u) != 0)); then
        echo "SKIP: making setuid and capability copies needs root"
        exit 77
    fi
    if grep -q '^NoNewPrivs:[[:space:]]*1' /proc/self/status; then
        echo "SKIP: this process may not gain privileges (no_new_privs), so no copy would"
        exit 77
    fi
    command -v setcap >/dev/null || { echo "FAIL: setcap is missing (Debian: libcap2-bin)"; exit 1; }
    nobody=65534
    refused="raised privileges|group lp|as root"
    install -m 755 "$program" "$work/plain"
    install -m 4755 -o "$nobody" "$program" "$work/setuid"
    install -m 2755 -g "$nobody" "$program" "$work/setgid"
    install -m 755 "$program" "$work/capability"
    setcap cap_sys_rawio+ep "$work/capability"
    as_nobody=(setpriv --reuid="$nobody" --regid="$nobody" --clear-groups)

    expect_refusal "setuid" "$refused|$work/setuid" env "${port[@]}" "$work/setuid"
    expect_refusal "setgid" "$refused" env "${port[@]}" "$work/setgid"
    expect_refusal "file capability" "$refused" \
        env "${port[@]}" "${as_nobody[@]}" "$work/capability"
    # The same program without them gets past the check, as far as the display.
    expect_refusal "plain copy, as nobody" "$no_display" \
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${port[@]}" "${as_nobody[@]}" \
        "$work/plain"
    ;;
*)
    echo "FAIL: no mode $mode"
    exit 1
    ;;
esac

((failures == 0)) || exit 1
echo "PASS: $mode"
