#!/bin/sh
# A formula whose last variable is the reader's largest: the searches need
# more variables than a literal can hold. Every run must end with its own
# error line, one status line and status 40, never with a wrapped literal.
# Searches that build a solver over every input variable first run out of
# memory instead, under the memory limit the run is given.
#   variable_limit.sh TAVIK DATA [sanitize]
tavik="$1"; data="$2"; sanitize="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
input="$data/cli/variable-limit.cnf"
vars='c Error: Out of variables: a literal holds at most 1073741824 variables.'
memory='c Error: Out of memory.'
if [ "$sanitize" = sanitize ]; then
    # A sanitizer build cannot run under a virtual-memory limit: large
    # allocations fail instead. Objects that live until the process exits
    # are not leaks.
    ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=256:detect_leaks=0
    export ASAN_OPTIONS
    limit=unlimited
else
    limit=3000000
fi
fail=0
# Every run is bounded (timeout's status 124 fails the test) so that one
# that never ends cannot hang it; a correct run takes about a second.
while IFS='|' read -r options expected; do
    (ulimit -v "$limit"; exec timeout -k 10 600 "$tavik" $options "$input") >"$tmp/out" 2>"$tmp/err"
    rc=$?
    got="$(grep -E '^(o |s |v |c Error)' "$tmp/out")"
    want="$(printf '%s\ns UNKNOWN' "$expected")"
    if [ "$rc" != 40 ] || [ "$got" != "$want" ] || grep -q 'runtime error\|ERROR: [A-Za-z]*Sanitizer' "$tmp/err"; then
        echo "options '$options': status $rc"
        echo "$got"
        head -5 "$tmp/err"
        fail=1
    fi
done <<ROWS
|$vars
-algorithm=1|$vars
-algorithm=1 -ca=0|$vars
-algorithm=4|$vars
-algorithm=4 -ca=0|$vars
-algorithm=7 -cardinality=2|$vars
-algorithm=8|$vars
-algorithm=0|$memory
ROWS
exit $fail
