#!/bin/sh
# Runs the benchmark program of two builds of the solver (say the parent
# commit and the working tree) on every CNF file of the given directories,
# fails when the two differ in answer or in any search counter (the solver
# must make the same search), and prints the median CPU time of each over
# several runs, their ratio (new / old) and the geometric mean of the ratios
# per directory and over all files.
#
# usage: bench/sat/compare_builds.sh OLD-BUILD NEW-BUILD DIR... [-- BENCH-OPTIONS...]
#
#   RUNS=N      runs per build and file, alternating old and new (default 3)
#   LIMIT=S     CPU seconds per run (default 300); a run over it fails the check
#
# Example: the shared set under a conflict budget plus the generated files:
#   bench/sat/gen_cnf.py /tmp/satgen
#   bench/sat/compare_builds.sh /tmp/old/build/release build/release \
#       ../shared/instances/cnf /tmp/satgen -- -max-conflicts=200000
set -e
[ $# -ge 3 ] || { sed -n '2,17p' "$0" >&2; exit 2; }
old="$1/bench/sat/bench_sat"
new="$2/bench/sat/bench_sat"
shift 2
for b in "$old" "$new"; do [ -x "$b" ] || { echo "missing $b (build target bench_sat)" >&2; exit 2; }; done
dirs=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    dirs="$dirs $1"
    shift
done
[ "${1:-}" = "--" ] && shift
runs="${RUNS:-3}"
limit="${LIMIT:-300}"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# cpu <bench> <file> <out>: runs once under the CPU limit, prints user+sys
# seconds; the solver's output goes to <out>.
cpu() {
    b="$1"
    f="$2"
    out="$3"
    shift 3
    /usr/bin/time -f "%U %S" -o "$out.time" sh -c 'ulimit -t "$0"; exec "$@"' "$limit" "$b" "$@" "$f" >"$out" 2>/dev/null || true
    tail -n 1 "$out.time" | awk '{ printf "%.3f\n", $1 + $2 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-44s %9s %9s %7s  %s\n" file old-cpu new-cpu ratio "answer, conflicts"
failed=0
for dir in $dirs; do
    : >"$tmp/dir-ratios"
    for f in "$dir"/*.cnf "$dir"/*.cnf.gz; do
        [ -e "$f" ] || continue
        : >"$tmp/ta"
        : >"$tmp/tb"
        same=1
        for r in $(seq "$runs"); do
            cpu "$old" "$f" "$tmp/oa" "$@" >>"$tmp/ta"
            cpu "$new" "$f" "$tmp/ob" "$@" >>"$tmp/tb"
            # Status and counters must agree exactly; the timing line may not.
            grep -v 'time' "$tmp/oa" >"$tmp/ca"
            grep -v 'time' "$tmp/ob" >"$tmp/cb"
            if ! cmp -s "$tmp/ca" "$tmp/cb" || ! grep -q '^s ' "$tmp/ca"; then same=0; fi
        done
        ta="$(median <"$tmp/ta")"
        tb="$(median <"$tmp/tb")"
        ratio="$(awk -v a="$ta" -v b="$tb" 'BEGIN { if (a < 0.01) a = 0.01; if (b < 0.01) b = 0.01; printf "%.3f", b / a }')"
        echo "$ratio" >>"$tmp/dir-ratios"
        echo "$ratio" >>"$tmp/all-ratios"
        answer="$(grep '^s ' "$tmp/ca" | cut -c3-), $(grep -o 'conflicts [0-9]*' "$tmp/ca" | cut -d' ' -f2)"
        if [ "$same" = 0 ]; then
            answer="DIFFERENT SEARCH: $(tr '\n' ' ' <"$tmp/ca") / $(tr '\n' ' ' <"$tmp/cb")"
            failed=1
        fi
        printf "%-44s %9s %9s %7s  %s\n" "$(basename "$f")" "$ta" "$tb" "$ratio" "$answer"
    done
    if [ -s "$tmp/dir-ratios" ]; then
        awk -v d="$dir" '{ s += log($1); n++ } END { printf "geometric mean new/old over %d files of %s: %.3f\n", n, d, exp(s / n) }' "$tmp/dir-ratios"
    fi
done
if [ -s "$tmp/all-ratios" ]; then
    awk '{ s += log($1); n++ } END { printf "geometric mean new/old over all %d files: %.3f\n", n, exp(s / n) }' "$tmp/all-ratios"
fi
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $failed
