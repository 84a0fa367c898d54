#!/bin/sh
# Runs the solver's benchmark program and the reference solver (cadical, the
# Debian package) side by side on every CNF file of a directory, checks that
# both give the same answer, and prints the per-instance CPU times, their
# ratio and the geometric mean of the ratios over the instances both solved
# within the CPU-time limit.
#
# usage: bench/sat/compare.sh [build-dir] [cnf-dir] [time-limit-seconds]
set -e
build="${1:-build/release}"
dir="${2:-../shared/instances/cnf}"
limit="${3:-60}"
bench="$build/bench/sat/bench_sat"
ref="$(command -v cadical || true)"
[ -x "$bench" ] || { echo "missing $bench (build target bench_sat)" >&2; exit 2; }
[ -n "$ref" ] || { echo "cadical not found (apt-get install cadical)" >&2; exit 2; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# run <outfile> <cmd...>: CPU seconds (user+sys) on the last line of
# <outfile>.time, output of the solver in <outfile>. The limit is on CPU
# time, so a loaded machine does not turn solved instances into timeouts.
run() {
    out="$1"
    shift
    /usr/bin/time -f "%U %S" -o "$out.time" sh -c 'ulimit -t "$0"; exec "$@"' "$limit" "$@" >"$out" 2>/dev/null || true
}

printf "%-50s %8s %8s %8s  %s\n" instance ours ref ratio answer
failed=0
for f in "$dir"/*.cnf "$dir"/*.cnf.gz; do
    [ -e "$f" ] || continue
    name="$(basename "$f")"
    run "$tmp/a" "$bench" "$f"
    run "$tmp/b" "$ref" -q "$f"
    # The last line holds the times; timeout adds a status line before it.
    ta="$(tail -n 1 "$tmp/a.time" | awk '{ printf "%.2f", $1 + $2 }')"
    tb="$(tail -n 1 "$tmp/b.time" | awk '{ printf "%.2f", $1 + $2 }')"
    sa="$(grep '^s ' "$tmp/a" | head -n 1 | cut -c3-)"
    sb="$(grep '^s ' "$tmp/b" | head -n 1 | cut -c3-)"
    [ -n "$sa" ] || sa="TIMEOUT"
    [ -n "$sb" ] || sb="TIMEOUT"
    if [ "$sa" = UNKNOWN ]; then sa=TIMEOUT; fi
    answer="$sa"
    ratio="-"
    if [ "$sa" != TIMEOUT ] && [ "$sb" != TIMEOUT ]; then
        if [ "$sa" != "$sb" ]; then
            answer="DISAGREE ($sa / $sb)"
            failed=1
        else
            ratio="$(awk -v a="$ta" -v b="$tb" 'BEGIN { if (a < 0.01) a = 0.01; if (b < 0.01) b = 0.01; printf "%.3f", a / b }')"
            echo "$ratio" >>"$tmp/ratios"
        fi
    elif [ "$sa" != "$sb" ]; then
        answer="$sa / ref $sb"
    fi
    printf "%-50s %8s %8s %8s  %s\n" "$name" "$ta" "$tb" "$ratio" "$answer"
done
if [ -s "$tmp/ratios" ]; then
    awk '{ s += log($1); n++ } END { printf "geometric mean of the ratio over %d instances solved by both: %.3f\n", n, exp(s / n) }' "$tmp/ratios"
else
    echo "no instance solved by both within ${limit}s"
fi
exit $failed
