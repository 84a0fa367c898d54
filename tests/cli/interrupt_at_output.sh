#!/bin/bash
# SIGTERM raised at chosen output calls (through a preloaded library): at the
# start of the 1st, 2nd and 3rd "o" line of every algorithm, and right after
# the status line of every error path. Every run must print exactly one
# status line, and an answer with a model must pass the independent checker
# (the last "o" line is the cost of the printed model).
# A run that reaches neither (the bit-vector search with the totalizer never
# ends by itself) gets the signal 8 seconds after its banner.
#   interrupt_at_output.sh TAVIK CHECK GEN PRELOAD KILL_AFTER DATA
tavik="$1"; check="$2"; gen="$3"; preload="$4"; killAfter="$5"; data="$6"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for k in wcnf-old wcnf-unweighted opb; do
    "$gen" --seed 5 --kind "$k" --vars 60 --clauses 300 --unsat-percent 0 >"$tmp/in.$k"
done

statusLines() { grep -c '^s ' "$1"; }

one() {  # label input expected-statuses env tavik-arguments...
    local label=$1 input=$2 allowed=$3 env=$4 rc n
    shift 4
    rc=$("$killAfter" --after-output --stderr "$tmp/err.$label" 8000000 "$tmp/out.$label" \
         env $env LD_PRELOAD="$preload" "$tavik" "$@" "$input")
    n=$(statusLines "$tmp/out.$label")
    if [ "$n" != 1 ]; then
        echo "$label: $n status lines (status $rc)"
        grep -v '^c ' "$tmp/out.$label" | head -5
        return 1
    fi
    case " $allowed " in *" $rc "*) ;; *) echo "$label: status $rc (expected one of $allowed)"; return 1 ;; esac
    if [ "$rc" != 50 ] && ! "$check" --exit-status "$rc" "$input" "$tmp/out.$label" >"$tmp/verdict.$label"; then
        echo "$label: $(cat "$tmp/verdict.$label")"
        return 1
    fi
}

configs=("-algorithm=0" "-algorithm=1 -ca=0" "-algorithm=1 -ca=1" "-algorithm=4 -ca=0" "-algorithm=4 -ca=1"
         "" "-algorithm=6" "-algorithm=7" "-algorithm=7 -cardinality=2" "-algorithm=8")
unweightedOnly=("-algorithm=2" "-algorithm=3")
. "$(dirname "$0")/pool.sh"
pool_size=8  # as the test declares to ctest
i=0
for n in 1 2 3; do
    for k in wcnf-old wcnf-unweighted opb; do
        format=""
        [ "$k" = opb ] && format="-formula=1"
        list=("${configs[@]}")
        [ "$k" = wcnf-unweighted ] && list+=("${unweightedOnly[@]}")
        for c in "${list[@]}"; do
            i=$((i + 1))
            pool_run one "o$n.$i" "$tmp/in.$k" "10 20 30 40" "TAVIK_RAISE_AT_O=$n" $c $format
        done
    done
done

# Error paths: the signal comes right after the status line.
printf '+1 x1 >= 1 ; anything\n' >"$tmp/trailing.opb"
errors=(
    "50|$data/wcnf/bad-header.wcnf|"
    "50|$data/wcnf/sum-overflow.wcnf|"
    "50|$data/opb/bad-sign.opb|-formula=1"
    "50|$tmp/trailing.opb|-formula=1"
    "50|$tmp/no-such-file.wcnf|"
    "50|$data/cli/weighted.wcnf|-algorithm=2"
    "50|$data/cli/weighted.wcnf|-algorithm=3"
    "50|$data/cli/unweighted.wcnf|-algorithm=4 -ca=0 -cardinality=0"
    "10|$data/cli/overflow-after-model.wcnf|-algorithm=1 -pb=0"
    "10|$data/cli/overflow-after-model.wcnf|-algorithm=1 -pb=2"
)
for e in "${errors[@]}"; do
    IFS='|' read -r allowed input opts <<<"$e"
    i=$((i + 1))
    pool_run one "s.$i" "$input" "$allowed" "TAVIK_RAISE_AFTER_S=1" $opts
done
pool_wait
exit $pool_failed
