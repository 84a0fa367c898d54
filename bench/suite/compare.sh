#!/bin/bash
# The test suite's wall and CPU time (user + sys of ctest and every process
# it waits for) for two revisions side by side on this machine: each is
# cloned from this checkout and built once (release, not timed); every timed
# run starts on a fresh copy of that clone, so it finds nothing an earlier
# run left behind, and runs the release suite as the README's test command
# does (ctest -j nproc), alternating between the revisions so that both see
# the same machine.
#   bench/suite/compare.sh [--rounds N] [--load] [--by-program] [--work DIR] REV_A REV_B
# --load runs every round under one busy loop per core, stopped afterwards.
# --by-program preloads cpu_by_program.cc into every process of the timed runs
# and prints a second table: the CPU time of tavik's own runs, of every other
# program that recorded itself, and what no process recorded (processes ended
# by a signal, or started with an LD_PRELOAD of their own).
# Prints one table row per run and keeps each run's ctest log in the work
# folder (default: a new temporary folder, kept).
set -u
rounds=1 load=0 byProgram=0 work=""
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) rounds=$2; shift 2 ;;
        --load) load=1; shift ;;
        --by-program) byProgram=1; shift ;;
        --work) work=$2; shift 2 ;;
        -*) echo "usage: $0 [--rounds N] [--load] [--by-program] [--work DIR] REV_A REV_B" >&2; exit 2 ;;
        *) break ;;
    esac
done
[ $# -eq 2 ] || { echo "usage: $0 [--rounds N] [--load] [--by-program] [--work DIR] REV_A REV_B" >&2; exit 2; }
repo="$(cd "$(dirname "$0")/../.." && pwd)"
[ -n "$work" ] || work="$(mktemp -d "${TMPDIR:-/tmp}/tavik-suite.XXXXXX")"
mkdir -p "$work"
jobs="$(nproc 2>/dev/null || echo 4)"

revs=("$1" "$2")
preload=()
if [ $byProgram = 1 ]; then
    "${CXX:-c++}" -std=c++17 -O2 -shared -fPIC -o "$work/cpu_by_program.so" "$repo/bench/suite/cpu_by_program.cc" || exit 2
    preload=(env LD_PRELOAD="$work/cpu_by_program.so")
fi
programRows=()
# Each revision is built in $work/revN (a build tree holds absolute paths, so
# runs happen there) and kept as built in $work/builtN.
for r in 0 1; do
    dir="$work/rev$r"
    rm -rf "$dir" "$work/built$r"
    git clone -q "$repo" "$dir" && git -C "$dir" checkout -q "${revs[$r]}" || exit 2
    (cd "$dir" && scripts/build.sh release >"$work/build$r.log" 2>&1) ||
        { echo "build of ${revs[$r]} failed, see $work/build$r.log" >&2; exit 2; }
    cp -a "$dir" "$work/built$r"
done

busy=()
# Reaped at once, so that their CPU time is not counted in the next run's.
stopLoad() {
    [ ${#busy[@]} -gt 0 ] || return 0
    kill "${busy[@]}" 2>/dev/null
    wait "${busy[@]}" 2>/dev/null
    busy=()
}
trap stopLoad EXIT

echo "| revision | load | wall s | user s | sys s | CPU s | tests | failed |"
echo "|---|---|---|---|---|---|---|---|"
for ((round = 1; round <= rounds; round++)); do
    for r in 0 1; do
        if [ $load = 1 ]; then
            for ((i = 0; i < jobs; i++)); do (while :; do :; done) & busy+=($!); done
        fi
        log="$work/ctest$r.$round.log"
        rm -rf "$work/rev$r"
        cp -a "$work/built$r" "$work/rev$r"
        # bash's own time: wall, then user and sys of every process waited for.
        TIMEFORMAT='%R %U %S'
        rm -f "$work/cpu$r.$round"
        { time TAVIK_CPU_FILE="$work/cpu$r.$round" "${preload[@]}" \
              ctest --test-dir "$work/rev$r/build/release" -j "$jobs" --output-on-failure >"$log" 2>&1; } \
            2>"$work/time$r.$round"
        stopLoad
        read -r wall user sys <"$work/time$r.$round"
        total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log")
        failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$log")
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.0f", u + s }')
        what="$(git -C "$work/rev$r" rev-parse --short HEAD) | $([ $load = 1 ] && echo busy || echo idle)"
        echo "| $what | $wall | $user | $sys | $cpu | ${total:-?} | ${failed:-?} |"
        [ $byProgram = 1 ] && programRows+=("| $what | $(awk -v all="$cpu" '
            { s = $2 + $3; if ($1 == "tavik") own += s; else other += s }
            END { printf "%.0f | %.0f | %.0f | %.0f |", own, other, all - own - other, all }' "$work/cpu$r.$round")")
    done
done
if [ $byProgram = 1 ]; then
    echo
    echo "| revision | load | tavik s | other programs s | not recorded s | CPU s |"
    echo "|---|---|---|---|---|---|"
    printf '%s\n' "${programRows[@]}"
fi
echo "logs in $work"
