# shellcheck shell=bash
# The tally of a test script that reports every problem it finds before it ends: fail notes
# one and goes on; the script ends with ((failures == 0)) || exit 1.
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
