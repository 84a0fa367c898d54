#!/bin/sh
# SIGTERM at several moments of a long search: every run ends with status 40
# and one whole answer that the independent checker accepts.
#   sigterm_search.sh TAVIK CHECK GEN [TAVIK OPTIONS...]
tavik="$1"; check="$2"; gen="$3"
shift 3
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0
for kind in wcnf-old wcnf-unweighted opb; do
    "$gen" --seed 7 --kind "$kind" --vars 150 --clauses 900 --unsat-percent 0 >"$tmp/in.$kind"
    format=""
    [ "$kind" = opb ] && format="-formula=1"
    for delay in 0.05 0.3 1; do
        "$tavik" "$@" $format "$tmp/in.$kind" >"$tmp/out" 2>&1 &
        pid=$!
        sleep "$delay"
        kill -TERM "$pid" 2>/dev/null
        wait "$pid"
        rc=$?
        if [ "$rc" != 40 ] && [ "$rc" != 10 ] && [ "$rc" != 20 ] && [ "$rc" != 30 ]; then
            echo "$kind after ${delay}s: status $rc"
            tail -5 "$tmp/out"
            fail=1
            continue
        fi
        if ! "$check" --exit-status "$rc" "$tmp/in.$kind" "$tmp/out" >"$tmp/verdict"; then
            echo "$kind after ${delay}s: $(cat "$tmp/verdict")"
            fail=1
        fi
    done
done
exit $fail
