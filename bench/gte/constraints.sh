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
header constraints "address space"
for m in 8 16 24; do
    python3 "$here/multiknapsack.py" "$m" 40 21 1e8 1e9 1 >"$tmp/in.opb"
    for space in 16000000 4000000; do
        for bin in "$@"; do
            row "$m" "$((space / 1000000)) GB" "$space" "$bin" "$tmp/in.opb"
        done
    done
done
