#!/usr/bin/env bash
# Fails when a text that a person sees has no translation in one of the languages, or when a
# translation's placeholders differ from the English text's. The texts are taken from the
# sources as they are now, so a new or changed text fails until it is translated.
#
#   check-translations.sh gettext PO_DIR SOURCE...       catalogues PO_DIR/LANGUAGE.po, one for
#                                                        each language in PO_DIR/LINGUAS
#   check-translations.sh qt TS_FILE... -- SOURCE...     Qt translation files
#
# Needs gettext (xgettext, msgmerge, msgfmt) and Qt's lupdate and lconvert (LUPDATE, LCONVERT
# name them where they are not on the path).
set -euo pipefail
# The tools' reports in English, which is what is read below.
export LC_ALL=C.UTF-8 LANGUAGE=

lupdate=${LUPDATE:-lupdate}
lconvert=${LCONVERT:-lconvert}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# check_catalogue NAME PO: PO holds the current texts; reports and notes what is wrong.
check_catalogue() {
    local name=$1 po=$2 checked statistics problems=0
    if ! checked=$(msgfmt --check-format -o /dev/null "$po" 2>&1); then
        echo "FAIL: $name: placeholders differ between the languages:"
        echo "$checked"
        problems=1
    fi
    statistics=$(msgfmt --statistics -o /dev/null "$po" 2>&1)
    if [[ $statistics == *fuzzy* || $statistics == *untranslated* ]]; then
        echo "FAIL: $name: $statistics Not translated:"
        # Each entry's English text, without the catalogue's header (its first entry).
        for selection in --untranslated --only-fuzzy; do
            msgattrib "$selection" --no-obsolete --no-wrap "$po" | sed '1,/^$/d' |
                grep -e '^msgid' -e '^"' || true
        done
        problems=1
    fi
    if ((problems == 0)); then
        echo "ok: $name: $statistics"
    fi
    failed=$((failed | problems))
}

case ${1:-} in
gettext)
    po_dir=$2
    shift 2
    xgettext --language=C++ --from-code=UTF-8 --keyword=translated --keyword=N_ \
        --flag=translated:1:c-format --flag=N_:1:c-format --no-location \
        -o "$work/texts.pot" "$@"
    mapfile -t languages < <(grep -v -e '^#' -e '^[[:space:]]*$' "$po_dir/LINGUAS")
    for language in "${languages[@]}"; do
        msgmerge --quiet --no-fuzzy-matching -o "$work/$language.po" \
            "$po_dir/$language.po" "$work/texts.pot"
        check_catalogue "$po_dir/$language.po" "$work/$language.po"
    done
    ;;
qt)
    shift
    ts_files=()
    while (($# > 0)) && [[ $1 != -- ]]; do
        ts_files+=("$1")
        shift
    done
    shift
    for ts in "${ts_files[@]}"; do
        copy=$work/$(basename "$ts")
        cp "$ts" "$copy"
        "$lupdate" -silent -locations none "$@" -ts "$copy"
        "$lconvert" -of po -i "$copy" -o "$copy.po"
        check_catalogue "$ts" "$copy.po"
    done
    ;;
*)
    echo "usage: $0 gettext PO_DIR SOURCE... | qt TS_FILE... -- SOURCE..." >&2
    exit 2
    ;;
esac
exit "$failed"
