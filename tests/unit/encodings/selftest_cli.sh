#!/bin/sh
# The encoding self-test modes of the driver.
#
# The random modes draw from a nondeterministic seed, so only the form of
# their output is checked: every line is one the tests print, a verdict
# follows every encoding, there is no failure verdict, and the status is 0
# without any input file. The formula modes replay small fixtures and must
# give one exact verdict.
#
# usage: selftest_cli.sh TAVIK DATA_DIR
tavik=$1
data=$2
# The driver keeps its formula for the life of the process by design; in a
# sanitizer build that would be reported as a leak when main returns.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export ASAN_OPTIONS
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

count() { grep -c -x -E "$1" "$out"; }

# Every run is bounded (status 124 fails it), so one that never ends cannot
# hang the test; each takes well under a second.
bounded() { timeout -k 10 600 "$@"; }

# Lines a passing random test may print, after the banner comments.
form='c( .*)?|Number of lits[12]?: [0-9]+|Number of unit clauses: [0-9]+|RHS1?: [0-9]+|RHS : [0-9]+|Encoded|SAT|UNSAT|Running incremental|Entered incremental|Adding assumptions'

# random MODE RUNS: -num_tests=RUNS, with -test_join=1 for MODE join.
random() {
    mode=$1
    runs=$2
    join=0
    [ "$mode" = join ] && join=1
    bounded "$tavik" -num_tests="$runs" -test_join=$join >"$out" 2>&1
    status=$?
    what="-num_tests=$runs -test_join=$join"
    [ $status -eq 0 ] || fail "$what: status $status"
    grep -q "TEST FAILED" "$out" && fail "$what: a failure verdict" && grep -A 40 "TEST FAILED" "$out" | head -40
    bad=$(grep -v -x -E "$form" "$out" | head -3)
    [ -z "$bad" ] || fail "$what: unexpected lines: $bad"
    verdicts=$(count 'SAT|UNSAT')
    if [ "$mode" = join ]; then
        [ "$(count 'Number of lits1: [0-9]+')" -eq "$runs" ] || fail "$what: not $runs tests"
        [ "$verdicts" -eq "$runs" ] || fail "$what: $verdicts verdicts for $runs tests"
    else
        [ "$(count 'Number of lits: [0-9]+')" -eq "$runs" ] || fail "$what: not $runs tests"
        [ "$verdicts" -eq "$(count 'RHS : [0-9]+')" ] || fail "$what: a pass without its verdict"
    fi
}

random bound 3
random join 50
random bound 300
random join 300

# formula VERDICT FILE OPTIONS...: status 0, the verdict as the last line, no
# statistics box.
formula() {
    verdict=$1
    file=$2
    shift 2
    bounded "$tavik" "$@" "$data/$file" >"$out" 2>&1
    status=$?
    what="$* $file"
    [ $status -eq 0 ] || fail "$what: status $status"
    last=$(tail -n 1 "$out")
    [ "$last" = "$verdict" ] || fail "$what: last line '$last', expected '$verdict'"
    grep -q "Problem Type" "$out" && fail "$what: the statistics box was printed"
}

formula SAT dump.wcnf -test_rhs=6
formula SAT dump.wcnf -test_rhs=7
formula UNSAT dump.wcnf -test_rhs=5
formula SAT dump.wcnf -test_rhs=2 -test_rhs2=6 -test_nsoft=2
formula UNSAT dump.wcnf -test_rhs=9 -test_rhs2=5 -test_nsoft=2
formula SAT dump.wcnf -test_rhs=1 -test_rhs2=16
formula SAT no_soft.wcnf -test_rhs=3
formula SAT no_soft.wcnf -test_rhs=3 -test_rhs2=4
formula SAT not_dump.wcnf -test_rhs=5
formula UNSAT not_dump.wcnf -test_rhs=4
formula UNSAT empty_hard.wcnf -test_rhs=5

# The one-tree formula test prints exactly this after the banner.
bounded "$tavik" -test_rhs=6 "$data/dump.wcnf" >"$out" 2>&1
expected='Adding assumptions
Encoded
SAT'
[ "$(grep -v '^c' "$out")" = "$expected" ] || fail "-test_rhs=6 dump.wcnf: output $(cat "$out")"

[ $failures -eq 0 ] || exit 1
echo "all self-test modes passed"
