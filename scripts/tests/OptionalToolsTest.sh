#!/usr/bin/env bash
# Configuring on a machine without the tools that only some parts need (rsvg-convert for the
# icons, msgfmt for the port library's catalogues, gzip for the man page): the parts are left
# out with a line each in the summary, and with LPT_REQUIRE_ALL configuring fails instead. The
# tools are hidden in a mount namespace of this test's own, so this needs root and unshare;
# skipped otherwise.
#
# OptionalToolsTest.sh WORK_DIR
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
work=$1

if [[ $(id -u) -ne 0 ]] || ! unshare -m true 2>/dev/null; then
    echo "SKIP: hiding the tools needs root and unshare -m"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work"
touch "$work/not-a-program"
hidden=()
for tool in rsvg-convert msgfmt gzip; do
    path=$(command -v "$tool") || { echo "FAIL: $tool is not there to hide"; exit 1; }
    hidden+=("$(readlink -f "$path")")
done

# configure BUILD_DIR CMAKE_ARGUMENT...: cmake with the tools replaced by an empty file that is
# no program.
configure() {
    local dir=$1
    shift
    # shellcheck disable=SC2016 # expanded by the bash inside the namespace
    unshare -m bash -c '
        file=$1 && shift
        while [[ $1 != -- ]]; do mount --bind "$file" "$1" && shift; done
        shift
        exec cmake "$@"' bash "$work/not-a-program" "${hidden[@]}" -- \
        -S . -B "$dir" -G Ninja -DBUILD_TESTING=OFF "$@"
}

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

echo "== without the tools"
if ! configure "$work/parts-off" >"$work/parts-off.log" 2>&1; then
    fail "configuring failed: $(tail -20 "$work/parts-off.log")"
fi
disabled=$(sed -n '/features have been disabled/,/^-- /p' "$work/parts-off.log")
not_found=$(sed -n '/OPTIONAL packages have not been found/,/^-- /p' "$work/parts-off.log")
for part in icons catalogues "man page"; do
    grep -q "^ \* $part, " <<<"$disabled" || fail "the summary does not list $part as disabled"
done
for package in RsvgConvert Gettext Gzip; do
    grep -q "^ \* $package, " <<<"$not_found" || fail "the summary does not list $package as not found"
done
sed -n '/^-- The following/,/^-- Configuring done/p' "$work/parts-off.log"

echo "== without the tools, LPT_REQUIRE_ALL=ON"
if configure "$work/required" -DLPT_REQUIRE_ALL=ON >"$work/required.log" 2>&1; then
    fail "configuring went on with the tools missing"
fi
grep -q 'REQUIRED package(s) are missing' "$work/required.log" ||
    fail "no error naming the missing packages: $(tail -20 "$work/required.log")"
for package in RsvgConvert Gettext Gzip; do
    sed -n '/REQUIRED packages have not been found/,/^-- /p' "$work/required.log" |
        grep -q "^ \* $package, " || fail "the error does not name $package"
done

((failed == 0)) || exit 1
echo "PASS"
