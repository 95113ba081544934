#!/usr/bin/env bash
# The programs' own texts as the manual pages quote them:
#
#   manual_texts_test.sh <sources> <folder of the Polish pages> <program>...
#
# Each text an English page quotes (.Dq) is one the program writes: it
# stands in a string literal of the program's main.cpp, as written there
# (the letter z with a dot above as \xBF). The Polish page quotes the same
# texts in the same order, and its examples are the English ones byte for
# byte: those are the program's, not to be translated.
set -euo pipefail
shopt -s inherit_errexit # and in $(…): a failing step there stops it too
sources=$1 polish=$2
shift 2
programs=("$@")
[ ${#programs[@]} -gt 0 ] || { echo "usage: $0 <sources> <folder of the Polish pages> <program>..." >&2; exit 2; }

# literals <program>: each string literal of its main.cpp, with the literals
# that follow it directly joined to it, C escapes as written.
literals() {
    grep -o '"\([^"\\]\|\\.\)*"\( *"\([^"\\]\|\\.\)*"\)*' "$sources/$1/main.cpp" | sed 's/" *"//g; s/^"//; s/"$//'
}
# quoted <page>: each .Dq argument, without the punctuation that follows it
# and the Li and quotes around it, escaped as in the program's source.
quoted() {
    sed -n 's/^\.\(It \)\{0,1\}Dq //p' "$1" |
        sed 's/ [.,;:)]$//; s/^Li "\(.*\)"$/\1/; s/\\ / /g; s/\\\[u017C\]/\\xBF/g'
}
# examples <page>: the lines of its literal displays.
examples() {
    sed -n '/^\.Bd -literal/,/^\.Ed/p' "$1"
}

failures=0 checks=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
for program in "${programs[@]}"; do
    english=$sources/man/$program.1 translated=$polish/$program.1
    texts=$(literals "$program")
    while IFS= read -r text; do
        checks=$((checks + 1))
        [ "$text" = inf ] && continue # the area as printf writes infinity, no literal
        grep -qF -- "$text" <<<"$texts" || fail "$english quotes \"$text\", which $program/main.cpp does not write"
    done < <(quoted "$english")
    checks=$((checks + 2))
    [ "$(quoted "$english")" = "$(quoted "$translated")" ] ||
        fail "$translated quotes other texts than $english:
$(diff <(quoted "$english") <(quoted "$translated") || true)"
    [ "$(examples "$english")" = "$(examples "$translated")" ] ||
        fail "$translated has other examples than $english:
$(diff <(examples "$english") <(examples "$translated") || true)"
done
echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
