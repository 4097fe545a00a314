#!/usr/bin/env bash
# Builds the program and starts it on the simulated port, so that it can be tried without a
# parallel port. Installs the Debian packages it needs first; run it as root or with sudo.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_missing_packages
build_project
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: start this from a desktop session (DISPLAY is not set)." >&2
    exit 1
fi
export PORTIO_BACKEND=sim
as_user "$build_dir/bin/lpt-test"
