# What the checks here share, sourced by each from the sources' root.
#
# fail <what>: says what failed; the check goes on, and ends failing
# ([ "$failures" -eq 0 ] at its end).
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
