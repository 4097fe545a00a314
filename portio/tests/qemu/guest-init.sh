#!/bin/sh
# shellcheck shell=sh
# The guest's first process (busybox sh). Runs the probe against each backend and powers the
# guest off. Which boot this is comes from the kernel command line: lpttest=port (QEMU's ISA
# port at 0x378 is the only parallel port) or lpttest=no-port (no parallel port at all).
# Every line meant for the host starts with "PORTIO-QEMU ".
set -u

/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
# Kernel messages would cut into the result lines on the shared console.
echo 1 >/proc/sys/kernel/printk

PROBE=/opt/lpt-test/bin/portio-qemu-probe

say() {
    echo "PORTIO-QEMU guest $*"
}

uptime_s() {
    cut -d' ' -f1 /proc/uptime
}

# What the guest shows of a parallel port: the places the library's auto choice looks at
# (PnP devices, /proc/ioports) and the kernel's parport devices.
facts() {
    when=$1
    pnp=0
    for dev in /sys/bus/pnp/devices/*; do
        [ -e "$dev/id" ] || continue
        if grep -qE '^PNP040[01]$' "$dev/id"; then
            pnp=$((pnp + 1))
            say "$when pnp ${dev##*/} id $(tr '\n' ' ' <"$dev/id")resources $(tr '\n' ' ' <"$dev/resources")"
        fi
    done
    say "$when count pnp-parallel $pnp"
    ioports=$(grep -iE '^ *0?37[89a-f]-' /proc/ioports || true)
    if [ -n "$ioports" ]; then
        echo "$ioports" | while read -r line; do say "$when ioports $line"; done
    else
        say "$when ioports nothing at 0x378"
    fi
    nodes=0
    for node in /dev/parport*; do
        [ -e "$node" ] || continue
        nodes=$((nodes + 1))
        n=${node#/dev/parport}
        say "$when node $node base-addr $(tr '\t\n' '  ' </proc/sys/dev/parport/parport"$n"/base-addr)modes $(cat /proc/sys/dev/parport/parport"$n"/modes)"
    done
    say "$when count parport-nodes $nodes"
}

load_modules() {
    while read -r module; do
        if insmod "/modules/$module"; then
            say "insmod $module ok"
        else
            say "insmod $module failed"
        fi
    done </modules/order
    # ppdev's node appears when it attaches to the port; give udev-less devtmpfs a moment.
    tries=0
    while [ ! -e /dev/parport0 ] && [ "$tries" -lt 10 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
}

# run LABEL BACKEND PROBE-ARGS...: BACKEND "auto" leaves the library's setting unset.
run() {
    label=$1
    backend=$2
    shift 2
    say "start $label at $(uptime_s)s"
    if [ "$backend" = auto ]; then
        env -u PORTIO_BACKEND "$PROBE" "$@"
    else
        PORTIO_BACKEND=$backend "$PROBE" "$@"
    fi
    say "exit $label $?"
}

scenario=$(sed -n 's/.*lpttest=\([a-z-]*\).*/\1/p' /proc/cmdline)
say "scenario $scenario kernel $(uname -r) up $(uptime_s)s"
case $scenario in
port)
    facts before-modules
    run direct-before direct raw direct-before direct
    run devport-before devport raw devport-before devport
    run auto-before auto raw auto-before direct
    load_modules
    facts after-modules
    # ppdev's claim must put the port back to driving the lines, whatever was left before.
    run leave-receive-1 direct set-port leave-receive-1 170 32
    run ppdev ppdev ppdev ppdev
    run direct-after direct raw direct-after direct
    run devport-after devport raw devport-after devport
    run leave-receive-2 direct set-port leave-receive-2 170 32
    run auto-after auto ppdev auto-after
    ;;
no-port)
    facts before-modules
    run auto-no-port-before auto no-port auto-no-port-before
    load_modules
    facts after-modules
    run auto-no-port-after auto no-port auto-no-port-after
    ;;
*)
    say "unknown scenario '$scenario'"
    ;;
esac
say "finished up $(uptime_s)s"
poweroff -f
