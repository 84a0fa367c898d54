#!/bin/bash
# Signals at random moments of runs that keep saving improving models:
# SIGTERM, SIGXCPU, or both at once, from 20 ms to 1 s after the run's first
# output (its banner, printed right after the handlers are installed; before
# that a process takes the signal's default action, and how long it takes to
# get there depends on the machine's load). Every run must print exactly one
# status line and one whole answer that the independent checker accepts, and
# exit with 40 (or finish normally first).
#   signal_stress.sh TAVIK CHECK GEN KILL_AFTER RUNS [TAVIK OPTIONS...]
tavik="$1"; check="$2"; gen="$3"; killAfter="$4"; runs="$5"
shift 5
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
kinds=(wcnf-old wcnf-unweighted opb)
for k in "${kinds[@]}"; do
    "$gen" --seed 11 --kind "$k" --vars 150 --clauses 900 --unsat-percent 0 >"$tmp/in.$k"
done
RANDOM=4242
one() {  # index kind milliseconds signals
    local i=$1 k=$2 ms=$3 sigs=$4 format="" rc n s sigArgs=()
    shift 4
    [ "$k" = opb ] && format="-formula=1"
    for s in $sigs; do sigArgs+=(--signal "$s"); done
    local out="$tmp/out.$i" what="run $i ($k, ${ms} ms after the banner, $sigs)"
    rc=$("$killAfter" --after-output "${sigArgs[@]}" --stderr "$out" $((ms * 1000)) "$out" \
         "$tavik" "$@" $format "$tmp/in.$k")
    n=$(grep -c '^s ' "$out")
    case $rc in
        10|20|30|40) ;;
        *) echo "$what: status $rc, $n status lines"; grep -v '^v ' "$out" | tail -5; return 1 ;;
    esac
    if [ "$n" != 1 ]; then
        echo "$what: $n status lines"
        return 1
    fi
    if ! "$check" --exit-status "$rc" "$tmp/in.$k" "$out" >"$tmp/verdict.$i"; then
        echo "$what: $(<"$tmp/verdict.$i")"
        return 1
    fi
}
. "$(dirname "$0")/pool.sh"
pool_size=4  # as the test declares to ctest
for ((i = 0; i < runs; i++)); do
    k=${kinds[$((RANDOM % 3))]}
    ms=$((20 + RANDOM % 980))
    case $((RANDOM % 3)) in 0) sigs=TERM ;; 1) sigs=XCPU ;; 2) sigs="TERM XCPU" ;; esac
    pool_run one "$i" "$k" "$ms" "$sigs" "$@"
done
pool_wait
exit $pool_failed
