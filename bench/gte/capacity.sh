#!/bin/sh
# Knapsacks whose capacity constraint has large coefficients: runs tavik
# builds with their default search (-formula=1) on capacity.py's knapsacks of
# 30, 40 and 60 items with coefficients up to 10^3, 10^6, 10^9 and 10^12,
# under a 4 GB address-space limit and a SIGTERM after LIMIT seconds, and
# prints for each run the peak resident size, the time to the first "o" line,
# the time to the end, the last "o" line, the status line and the exit status.
#
# usage: bench/gte/capacity.sh [LIMIT] TAVIK...
set -e
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/runs.sh"
printf '| items | coefficients | build | peak MB | first "o" s | end s | last "o" | status line | exit |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
for n in 30 40 60; do
    for m in 3 6 9 12; do
        python3 "$here/capacity.py" "$n" "1e$m" 1 >"$tmp/in.opb"
        for bin in "$@"; do
            measure 4000000 "$bin" "$tmp/in.opb" |
                awk -v n="$n" -v m="10^$m" -v b="$(basename "$(dirname "$bin")")" -F'\t' \
                    '{ printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", n, m, b, $1, $2, $3, $4, $5, $6 }'
        done
    done
done
