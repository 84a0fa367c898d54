#!/bin/sh
# An answer that cannot be written is not a success: with standard output on
# a full device the final answer, the interruption answer and an error's
# answer all end with status 1 and the reason on standard error.
#   write_failure.sh TAVIK PRELOAD DATA
tavik="$1"; preload="$2"; data="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
expected="c Error: cannot write the answer: No space left on device"
fail=0
# Every run is bounded (timeout's status 124 fails the test) so that one
# that never ends cannot hang it.
bounded() { timeout -k 10 600 "$@"; }
check() {  # label
    rc=$1
    if [ "$rc" != 1 ]; then
        echo "$2: status $rc, expected 1"
        fail=1
    fi
    if ! grep -qx "$expected" "$tmp/err"; then
        echo "$2: standard error lacks the message:"
        cat "$tmp/err"
        fail=1
    fi
}
bounded "$tavik" "$data/cli/weighted.wcnf" >/dev/full 2>"$tmp/err"
check $? "final answer"
bounded "$tavik" -algorithm=1 -ca=0 "$data/cli/unweighted.wcnf" >/dev/full 2>"$tmp/err"
check $? "optimum"
bounded env TAVIK_RAISE_AT_O=1 LD_PRELOAD="$preload" "$tavik" "$data/cli/weighted.wcnf" >/dev/full 2>"$tmp/err"
check $? "interruption answer"
bounded "$tavik" "$data/wcnf/bad-header.wcnf" >/dev/full 2>"$tmp/err"
check $? "error answer"
exit $fail
