#!/bin/bash
# Every algorithm under every print_every_model and print-model setting
# prints exactly one status line, and the checker accepts its answer: the
# every-model stream carries the status line with its first model, and the
# correction-set search's own signed answer is never preceded by a second one.
#   one_status_line.sh TAVIK CHECK GEN KILL_AFTER DATA
tavik="$1"; check="$2"; gen="$3"; killAfter="$4"; data="$5"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf 'p wcnf 2 3 10\n10 1 2 0\n3 -1 0\n5 -2 0\n' >"$tmp/small.wcnf"
printf 'p wcnf 1 3 10\n10 1 0\n10 -1 0\n4 1 0\n' >"$tmp/unsat.wcnf"
"$gen" --seed 11 --kind wcnf-new --vars 12 --clauses 40 --unsat-percent 0 >"$tmp/random.wcnf"
"$gen" --seed 11 --kind wcnf-unweighted --vars 12 --clauses 40 --unsat-percent 0 >"$tmp/unweighted.wcnf"
"$gen" --seed 11 --kind opb --vars 10 --clauses 20 --unsat-percent 0 >"$tmp/random.opb"
gzip -c "$tmp/small.wcnf" >"$tmp/small.wcnf.gz"

inputs=("$tmp/small.wcnf" "$tmp/small.wcnf.gz" "$tmp/unsat.wcnf" "$tmp/random.wcnf" "$tmp/unweighted.wcnf"
        "$tmp/random.opb" "$data/cli/empty.wcnf" "$data/cli/no-clauses.wcnf")
configs=("" "-algorithm=0" "-algorithm=1 -ca=0" "-algorithm=1 -ca=1" "-algorithm=2" "-algorithm=3"
         "-algorithm=4 -ca=0" "-algorithm=4 -ca=1" "-algorithm=6" "-algorithm=7" "-algorithm=7 -cardinality=2"
         "-algorithm=8")

one() {  # label input tavik-arguments...
    local label=$1 input=$2 rc n flags=""
    shift 2
    case "$input" in *.opb) flags="--format opb" ;; esac
    case " $* " in *" -no-print-model "*) flags="$flags --no-model" ;; esac
    # The bit-vector search with the totalizer never ends by itself: a SIGTERM
    # a few seconds after the banner gives the interrupted answer.
    rc=$("$killAfter" --after-output --stderr "$tmp/err.$label" 4000000 "$tmp/out.$label" "$tavik" "$@" "$input")
    n="$(grep -c '^s ' "$tmp/out.$label")"
    if [ "$n" != 1 ] || [ "$rc" = bound ]; then
        echo "$* $input: $n status lines (status $rc)"
        grep -E '^(o|s|v) ' "$tmp/out.$label" | head -8
        return 1
    fi
    [ "$rc" = 50 ] && grep -q '^s UNKNOWN' "$tmp/out.$label" && return 0
    if ! "$check" $flags --exit-status "$rc" "$input" "$tmp/out.$label" >"$tmp/verdict.$label"; then
        echo "$* $input: $(cat "$tmp/verdict.$label")"
        return 1
    fi
}

. "$(dirname "$0")/pool.sh"
pool_size=8  # as the test declares to ctest
i=0
for input in "${inputs[@]}"; do
    formula=""
    case "$input" in *.opb) formula="-formula=1" ;; esac
    for c in "${configs[@]}"; do
        for every in 0 1 2; do
            for model in -print-model -no-print-model; do
                i=$((i + 1))
                pool_run one "$i" "$input" $c $formula -print_every_model=$every $model
            done
        done
    done
done
pool_wait
exit $pool_failed
