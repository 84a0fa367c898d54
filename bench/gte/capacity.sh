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
header items coefficients
for n in 30 40 60; do
    for m in 3 6 9 12; do
        python3 "$here/capacity.py" "$n" "1e$m" 1 >"$tmp/in.opb"
        for bin in "$@"; do
            row "$n" "10^$m" 4000000 "$bin" "$tmp/in.opb"
        done
    done
done
