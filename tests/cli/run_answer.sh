#!/bin/sh
# Runs tavik on one row of the answer table: the exit status and the "o",
# "s" and "v" lines must be exactly the expected ones, and the independent
# checker must accept the answer.
#   run_answer.sh TAVIK CHECK DATA STATUS EXPECTED ARGS...
# EXPECTED holds the answer lines with "|" between them; "@DATA@" in ARGS
# stands for DATA. An argument "@MEMORY_KB=N@" is not passed on: the run gets
# an address-space limit of N KiB instead.
tavik="$1"; check="$2"; data="$3"; status="$4"; expected="$5"
shift 5
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
args=""
input=""
format=""
memory=unlimited
for a in "$@"; do
    a="$(printf '%s' "$a" | sed -e "s|@DATA@|$data|g")"
    case "$a" in
        @MEMORY_KB=*@) memory="${a#@MEMORY_KB=}"; memory="${memory%@}"; continue ;;
        -formula=1) format="--format opb" ;;
        -*) ;;
        *) input="$a" ;;
    esac
    args="$args '$a'"
done
# Bounded, so that a run that never ends fails instead of hanging the test
# (the slowest row needs about 20 s).
(ulimit -v "$memory"; eval "exec timeout -k 10 600 \"$tavik\" $args") >"$tmp/out" 2>"$tmp/err"
rc=$?
fail=0
if [ "$rc" = 124 ]; then
    echo "still running after 600 s; stopped. Its output:"
    grep -v '^v ' "$tmp/out" | tail -20
    exit 1
fi
if [ "$rc" != "$status" ]; then
    echo "exit status $rc, expected $status"
    fail=1
fi
got="$(grep -E '^(o|s|v) ' "$tmp/out" | tr '\n' '|' | sed 's/|$//')"
if [ "$got" != "$expected" ]; then
    echo "answer:   $got"
    echo "expected: $expected"
    fail=1
fi
if [ "$status" != 50 ] && ! "$check" $format --exit-status "$rc" "$input" "$tmp/out" >"$tmp/verdict"; then
    cat "$tmp/verdict"
    fail=1
fi
exit $fail
