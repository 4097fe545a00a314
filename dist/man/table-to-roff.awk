# Turns one of the README's tables into man page markup, so that the manual and the README say
# the same. The table is the first one under the heading "## " section.
#
#   awk -v section="Settings of the port library" -v columns=3 -f table-to-roff.awk README.md
#
# Two columns (a message and its fix): one tagged paragraph per row.
# Three columns (a setting, a value, its effect): a row whose first cell is empty adds a value to
# the setting above it.
# Fails, naming the line, when the heading or the table is missing or a row has another number
# of cells, so that a change to the README's tables cannot drop rows from the manual unseen.

function fail(message) {
    print FILENAME ": " message > "/dev/stderr"
    failed = 1
    exit 1
}

function trim(text) {
    sub(/^[ \t]+/, "", text)
    sub(/[ \t]+$/, "", text)
    return text
}

# Every occurrence of what in text replaced by with, both taken literally.
function replace_all(text, what, with,    out, at) {
    out = ""
    while ((at = index(text, what)) > 0) {
        out = out substr(text, 1, at - 1) with
        text = substr(text, at + length(what))
    }
    return out text
}

# Markdown's code spans and strong emphasis in bold; backslashes and minus signs escaped.
function inline(text,    out, code) {
    text = replace_all(text, "\\", "\\e")
    out = ""
    while (match(text, /`[^`]*`/)) {
        code = replace_all(substr(text, RSTART + 1, RLENGTH - 2), "-", "\\-")
        out = out substr(text, 1, RSTART - 1) "\\fB" code "\\fR"
        text = substr(text, RSTART + RLENGTH)
    }
    text = out text
    while (match(text, /\*\*[^*]*\*\*/)) {
        text = substr(text, 1, RSTART - 1) "\\fB" substr(text, RSTART + 2, RLENGTH - 4) "\\fR" \
            substr(text, RSTART + RLENGTH)
    }
    # A line that starts with a dot or an apostrophe would be taken for a request.
    if (text ~ /^[.']/)
        text = "\\&" text
    return text
}

BEGIN {
    if (section == "" || (columns != 2 && columns != 3))
        fail("usage: awk -v section=HEADING -v columns=2|3 -f table-to-roff.awk README.md")
    heading = "## " section
}

$0 == heading { inside = 1; next }
inside && /^## / { exit }
inside && /^\|/ {
    rows++
    if (rows == 1) next                      # the header
    if ($0 ~ /^\|[-|: ]+\|$/) next           # the line under it
    # A bar inside a code span is not a cell boundary.
    line = ""
    rest = $0
    while (match(rest, /`[^`]*`/)) {
        line = line substr(rest, 1, RSTART - 1) replace_all(substr(rest, RSTART, RLENGTH), "|", "\001")
        rest = substr(rest, RSTART + RLENGTH)
    }
    line = line rest
    cells = split(line, cell, /[|]/) - 2
    if (cells != columns)
        fail("line " FNR ": " cells " cells where the table under \"" heading "\" has " columns)
    for (i = 2; i <= cells + 1; i++)
        cell[i] = inline(replace_all(trim(cell[i]), "\001", "|"))
    if (columns == 2) {
        print ".TP"
        print cell[2]
        print cell[3]
    } else {
        if (cell[2] != "") {
            if (settings++) print ".RE"
            print ".TP"
            print cell[2]
            print ".RS"
        } else if (!settings) {
            fail("line " FNR ": a value with no setting above it")
        }
        print ".TP"
        print cell[3]
        print cell[4]
    }
    entries++
    next
}
inside && entries && !/^\|/ { exit }

END {
    if (failed) exit 1
    if (!inside) fail("no heading \"" heading "\"")
    if (!entries) fail("no table rows under \"" heading "\"")
    if (settings) print ".RE"
}
