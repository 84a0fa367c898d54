#!/bin/bash
# SIGTERM 4 to 7 ms after the start, while the run is still starting up or
# reading: every run prints exactly one status line, "s UNKNOWN" with status
# 40 when no model exists yet (an answer with a model must pass the checker).
# The handler is the first thing main installs, so a run can still die of
# the signal's default action only before main, in the kernel's exec or the
# dynamic loader (about 1 to 3 ms here, far more on a loaded machine); such a
# run has printed nothing at all and is only counted. So that the moments
# right after start-up are always tried, as many runs again get the signal 0
# to 3 ms after the first line of output (the banner, printed right after
# the handler is installed); those runs have started for sure, so each of
# them is checked.
#   early_signal.sh TAVIK CHECK GEN KILL_AFTER RUNS
tavik="$1"; check="$2"; gen="$3"; killAfter="$4"; runs="$5"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$gen" --seed 3 --kind wcnf-new --vars 1000 --clauses 60000 >"$tmp/in.wcnf"
fail=0
beforeMain=0
for ((i = 0; i < 2 * runs; i++)); do
    if [ "$i" -lt "$runs" ]; then
        micros=$((4000 + (i * 37) % 3001))
        rc=$("$killAfter" "$micros" "$tmp/out" "$tavik" "$tmp/in.wcnf")
    else
        micros=$(((i * 53) % 3001))
        rc=$("$killAfter" --after-output "$micros" "$tmp/out" "$tavik" "$tmp/in.wcnf")
    fi
    if [ "$i" -lt "$runs" ] && [ "$rc" = 143 ] && [ ! -s "$tmp/out" ]; then
        beforeMain=$((beforeMain + 1))
        continue
    fi
    lines=$(grep -c '^s ' "$tmp/out")
    if [ "$lines" != 1 ] || [ "$rc" = bound ]; then
        echo "run $i (${micros} us): $lines status lines, status $rc"
        fail=1
        continue
    fi
    if grep -q '^s UNKNOWN$' "$tmp/out"; then
        [ "$rc" = 40 ] || { echo "run $i (${micros} us): s UNKNOWN with status $rc"; fail=1; }
    elif ! "$check" --exit-status "$rc" "$tmp/in.wcnf" "$tmp/out" >"$tmp/verdict"; then
        echo "run $i (${micros} us): $(cat "$tmp/verdict")"
        fail=1
    fi
done
echo "$beforeMain of $runs runs were still starting (before main) at 4-7 ms"
exit $fail
