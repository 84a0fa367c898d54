#!/bin/sh
# Many capacity constraints in one OPB file: runs tavik builds with their
# default search (-formula=1) on multiknapsack.py's knapsacks of 8, 16 and 24
# constraints, each over 21 of 40 items with weights between 10^8 and 10^9,
# with a SIGTERM after LIMIT seconds, once under a 16 GB and once under a 4 GB
# address-space limit, and prints for each run the peak resident size, the
# time to the first "o" line, the time to the end, the last "o" line, the
# status line and the exit status.
#
# usage: bench/gte/constraints.sh [LIMIT] TAVIK...
set -e
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/runs.sh"
printf '| constraints | address space | build | peak MB | first "o" s | end s | last "o" | status line | exit |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
for m in 8 16 24; do
    python3 "$here/multiknapsack.py" "$m" 40 21 1e8 1e9 1 >"$tmp/in.opb"
    for space in 16000000 4000000; do
        for bin in "$@"; do
            measure "$space" "$bin" "$tmp/in.opb" |
                awk -v m="$m" -v s="$((space / 1000000)) GB" -v b="$(basename "$(dirname "$bin")")" -F'\t' \
                    '{ printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", m, s, b, $1, $2, $3, $4, $5, $6 }'
        done
    done
done
