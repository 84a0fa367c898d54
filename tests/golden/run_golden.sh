#!/usr/bin/env bash
# Same-answers guard: reruns recorded work and compares it byte for byte.
#
#   run_golden.sh [--update] [--jobs N] [--check TAVIK_CHECK] runs TAVIK
#   run_golden.sh [--update] sat GOLDEN_SAT_COUNTS
#
# "runs" runs tavik once per configuration and fixture of runs.txt and keeps
# the "o", "s" and "v" lines of standard output and the exit status ("c"
# lines carry times and are not compared); "sat" runs the SAT-solver counter
# program. Either must reproduce expected/ exactly; a difference is shown as
# a unified diff against the recorded file.
#
# To re-record after a deliberate change of behaviour, pass --update or set
# TAVIK_GOLDEN_UPDATE=1, e.g. from the build directory:
#   TAVIK_GOLDEN_UPDATE=1 ctest -R golden
# and commit the changed files under tests/golden/expected with the change.
# When recording, every run must end on its own and (with --check) pass the
# independent answer checker; the files of configurations no longer in
# runs.txt are removed.
#
# Exit status: 0 same answers (or recorded), 1 a difference, 2 usage.
set -u

here=$(cd "$(dirname "$0")" && pwd)
expected=$here/expected
update=${TAVIK_GOLDEN_UPDATE:-0}
jobs=8
check=''
limit=300  # wall seconds per run; the slowest needs about 6 CPU seconds

usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2; exit 2; }

while [ $# -gt 0 ]; do
  case "$1" in
    --update) update=1; shift ;;
    --jobs) jobs=$2; shift 2 ;;
    --check) check=$2; shift 2 ;;
    -*) echo "run_golden.sh: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
mode=$1 program=$2
[ -x "$program" ] || { echo "run_golden.sh: $program is not executable" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0

# Compares (or records) one result: the file produced under $work against
# the same relative path under expected/.
settle() {
  local rel=$1 actual=$work/$1 want=$expected/$1
  if [ "$update" = 1 ]; then
    if ! cmp -s "$want" "$actual"; then
      mkdir -p "$(dirname "$want")"
      cp "$actual" "$want"
      echo "recorded $rel"
    fi
  elif [ ! -f "$want" ]; then
    echo "FAIL $rel: nothing recorded (run with --update to record it)"
    failed=1
  elif ! cmp -s "$want" "$actual"; then
    echo "FAIL $rel differs from the recorded output:"
    diff -u "$want" "$actual" --label "expected/$rel" --label "now" | head -60
    failed=1
  fi
}

# One whole run: tavik on a fixture, reduced to what is compared.
runOne() {
  local name=$1 fixture=$2 opts=$3 rel=$1/${2%.*}.out
  local input=$here/data/$fixture raw=$work/$1/${2%.*}.raw
  local format=()
  case "$fixture" in *.opb) format=(-formula=1) ;; esac
  # shellcheck disable=SC2086  # the options are words by design
  timeout -k 10 "$limit" "$program" "${format[@]}" $opts "$input" >"$raw" 2>/dev/null
  local rc=$?
  { grep -aE '^[osv]( |$)' "$raw"; echo "exit $rc"; } >"$work/$rel"
  if [ "$rc" = 124 ]; then
    echo "$rel: still running after $limit s" >"$work/$rel.problem"
  elif [ "$update" = 1 ] && [ -n "$check" ]; then
    local fmt=()
    case "$fixture" in *.opb) fmt=(--format opb) ;; esac
    "$check" --exit-status "$rc" "${fmt[@]}" "$input" "$raw" >"$work/$rel.check" 2>&1 ||
      { echo "$rel: rejected by the checker: $(cat "$work/$rel.check")" >"$work/$rel.problem"; }
  fi
}

runs() {
  local table=$here/runs.txt rels=() name opts fixtures fixture
  while IFS='|' read -r name opts fixtures; do
    name=$(echo "$name" | xargs)
    case "$name" in ''|'#'*) continue ;; esac
    mkdir -p "$work/$name"
    for fixture in $fixtures; do
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
      runOne "$name" "$fixture" "$opts" &
      rels+=("$name/${fixture%.*}.out")
    done
  done <"$table"
  wait

  local rel problems=0
  for rel in "${rels[@]}"; do
    if [ -f "$work/$rel.problem" ]; then
      echo "FAIL $(cat "$work/$rel.problem")"
      problems=1
      continue
    fi
    settle "$rel"
  done
  [ "$problems" = 0 ] || failed=1

  # Recorded files that no configuration produces any more.
  local file
  while IFS= read -r file; do
    rel=${file#"$expected"/}
    [ "$rel" = sat_counts.txt ] && continue
    [ -f "$work/$rel" ] && continue
    if [ "$update" = 1 ]; then
      rm "$file"
      echo "removed $rel"
    else
      echo "FAIL $rel is recorded but no configuration of runs.txt produces it"
      failed=1
    fi
  done < <(find "$expected" -name '*.out' 2>/dev/null | sort)
  echo "${#rels[@]} runs compared"
}

sat() {
  # Bounded like the whole runs: a program that never ends fails (status 124).
  timeout -k 10 "$limit" "$program" >"$work/sat_counts.txt"
  local rc=$?
  if [ "$rc" != 0 ]; then
    echo "FAIL $program exited with status $rc"
    failed=1
    return
  fi
  settle sat_counts.txt
}

case "$mode" in
  runs) runs ;;
  sat) sat ;;
  *) usage ;;
esac
[ "$update" = 1 ] && [ "$failed" = 0 ] && echo "recorded under $expected"
exit "$failed"
