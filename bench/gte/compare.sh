#!/bin/sh
# GTE size prediction: runs two tavik builds with -algorithm=1 -ca=0 on the
# weighted WCNF fixture whose prediction gives up, on a generated WCNF of the
# same kind whose prediction fits (GTE is built) and on a generated knapsack
# OPB, checks that both print the same output (parse time masked), and
# prints the wall time and peak resident size of each run (/usr/bin/time -v)
# with the ratio old / new.
#
# usage: bench/gte/compare.sh OLD_TAVIK NEW_TAVIK [runs]
set -e
[ $# -ge 2 ] || { echo "usage: $0 OLD_TAVIK NEW_TAVIK [runs]" >&2; exit 2; }
old="$1"
new="$2"
runs="${3:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

python3 "$here/weighted.py" 3 30 22 >"$tmp/weighted-22.wcnf"
python3 "$here/knapsack.py" 24 1 >"$tmp/knapsack-24.opb"

# measure <tag> <tavik> <input> [options]: "seconds kbytes" on stdout, the
# masked output in $tmp/<tag>.out.
measure() {
    tag="$1"
    bin="$2"
    input="$3"
    shift 3
    /usr/bin/time -v -o "$tmp/$tag.time" "$bin" "$@" "$input" >"$tmp/$tag.raw" 2>/dev/null || true
    sed -e 's/^\(c |  Parse time: *\)[0-9.]* s/\1X s/' "$tmp/$tag.raw" >"$tmp/$tag.out"
    wall="$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$tmp/$tag.time" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')"
    kb="$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$tmp/$tag.time")"
    echo "$wall $kb"
}

printf '| instance | run | old s | new s | time old/new | old MB | new MB | memory old/new |\n'
printf '|---|---|---|---|---|---|---|---|\n'
for case in "gte-prediction.wcnf|$here/../../tests/data/cli/gte-prediction.wcnf|" \
            "weighted.py 3 30 22|$tmp/weighted-22.wcnf|" \
            "knapsack.py 24 1|$tmp/knapsack-24.opb|-formula=1"; do
    name="${case%%|*}"
    rest="${case#*|}"
    input="${rest%%|*}"
    format="${rest#*|}"
    i=1
    while [ "$i" -le "$runs" ]; do
        # Alternate the order so that a change of machine load hits both.
        if [ $((i % 2)) -eq 1 ]; then
            o="$(measure old "$old" "$input" -algorithm=1 -ca=0 $format)"
            n="$(measure new "$new" "$input" -algorithm=1 -ca=0 $format)"
        else
            n="$(measure new "$new" "$input" -algorithm=1 -ca=0 $format)"
            o="$(measure old "$old" "$input" -algorithm=1 -ca=0 $format)"
        fi
        if ! cmp -s "$tmp/old.out" "$tmp/new.out"; then
            echo "outputs differ on $name:" >&2
            diff "$tmp/old.out" "$tmp/new.out" | head -20 >&2
            exit 1
        fi
        # The clock has 10 ms steps; a run shorter than that counts as 10 ms.
        echo "$o $n" | awk -v name="$name" -v run="$i" '{
            t = $3 > 0 ? $3 : 0.01
            printf "| %s | %d | %.2f | %.2f | %.1f | %.1f | %.1f | %.1f |\n",
                   name, run, $1, $3, $1 / t, $2 / 1024, $4 / 1024, $2 / $4 }'
        i=$((i + 1))
    done
done
