#!/bin/bash
# Signals at random moments of runs that keep saving improving models:
# SIGTERM, SIGXCPU, or both at once. Every run must print exactly one status
# line and one whole answer that the independent checker accepts, and exit
# with 40 (or finish normally first).
#   signal_stress.sh TAVIK CHECK GEN RUNS [TAVIK OPTIONS...]
tavik="$1"; check="$2"; gen="$3"; runs="$4"
shift 4
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
kinds=(wcnf-old wcnf-unweighted opb)
for k in "${kinds[@]}"; do
    "$gen" --seed 11 --kind "$k" --vars 150 --clauses 900 --unsat-percent 0 >"$tmp/in.$k"
done
RANDOM=4242
one() {  # index kind delay signals
    local i=$1 k=$2 delay=$3 sigs=$4 format="" rc
    shift 4
    [ "$k" = opb ] && format="-formula=1"
    "$tavik" "$@" $format "$tmp/in.$k" >"$tmp/out.$i" 2>&1 &
    local pid=$!
    sleep "$delay"
    for s in $sigs; do kill -s "$s" "$pid" 2>/dev/null; done
    wait "$pid"
    rc=$?
    if [ "$(grep -c '^s ' "$tmp/out.$i")" != 1 ]; then
        echo "run $i ($k, ${delay}s, $sigs): $(grep -c '^s ' "$tmp/out.$i") status lines"
        return 1
    fi
    case $rc in 10|20|30|40) ;; *) echo "run $i ($k, ${delay}s, $sigs): status $rc"; return 1 ;; esac
    if ! "$check" --exit-status "$rc" "$tmp/in.$k" "$tmp/out.$i" >"$tmp/verdict.$i"; then
        echo "run $i ($k, ${delay}s, $sigs): $(cat "$tmp/verdict.$i")"
        return 1
    fi
}
fail=0
pids=()
for ((i = 0; i < runs; i++)); do
    k=${kinds[$((RANDOM % 3))]}
    # From 20 ms on: before its start-up installs the handler, a process
    # takes the signal's default action.
    delay=$(printf '0.%03d' $((20 + RANDOM % 980)))
    case $((RANDOM % 3)) in 0) sigs=TERM ;; 1) sigs=XCPU ;; 2) sigs="TERM XCPU" ;; esac
    one "$i" "$k" "$delay" "$sigs" "$@" &
    pids+=($!)
    if [ ${#pids[@]} -ge 4 ]; then
        for p in "${pids[@]}"; do wait "$p" || fail=1; done
        pids=()
    fi
done
for p in "${pids[@]}"; do wait "$p" || fail=1; done
exit $fail
