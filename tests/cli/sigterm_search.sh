#!/bin/sh
# SIGTERM at several moments of a long search, counted from the run's first
# output (its banner, printed once the handlers are installed): every run
# ends with status 40 (or ends by itself first) and one whole answer that
# the independent checker accepts.
#   sigterm_search.sh TAVIK CHECK GEN KILL_AFTER [TAVIK OPTIONS...]
tavik="$1"; check="$2"; gen="$3"; killAfter="$4"
shift 4
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail=0
for kind in wcnf-old wcnf-unweighted opb; do
    "$gen" --seed 7 --kind "$kind" --vars 150 --clauses 900 --unsat-percent 0 >"$tmp/in.$kind"
    format=""
    [ "$kind" = opb ] && format="-formula=1"
    for ms in 50 300 1000; do
        rc=$("$killAfter" --after-output --stderr "$tmp/out" $((ms * 1000)) "$tmp/out" \
             "$tavik" "$@" $format "$tmp/in.$kind")
        case $rc in
            10|20|30|40) ;;
            *)
                echo "$kind, ${ms} ms after the banner: status $rc"
                grep -v '^v ' "$tmp/out" | tail -5
                fail=1
                continue ;;
        esac
        if ! "$check" --exit-status "$rc" "$tmp/in.$kind" "$tmp/out" >"$tmp/verdict"; then
            echo "$kind, ${ms} ms after the banner: $(cat "$tmp/verdict")"
            fail=1
        fi
    done
done
exit $fail
