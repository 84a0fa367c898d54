#!/usr/bin/env bash
# Differential runs of tavik against the brute-force optimum.
#
#   run_diff.sh --check P --brute P --gen P --tavik P --kind K --seeds A-B
#               [--vars N|A-B] [--timeout SECONDS] [--jobs N] [--inexact]
#               [--allow-timeout] [--no-shrink] [--no-gzip] [--max-saved N]
#               [--regressions DIR] [--work DIR] [-- TAVIK OPTIONS...]
#   run_diff.sh ... --tavik P --files FILE...   [-- TAVIK OPTIONS...]
#   run_diff.sh ... --tavik P --rerun DIR       [-- TAVIK OPTIONS...]
#   run_diff.sh --check P --brute P --gen P --selftest --work DIR
#
# Each seed gives one instance (tavik_gen); tavik_brute computes its optimum;
# tavik runs under a timeout and tavik_check --optimum judges the answer. A
# run must end on its own with status 10, 20 or 30 (status 50 on a generated
# instance is a failure, and so is a timeout unless --allow-timeout) and,
# unless --inexact, a "s SATISFIABLE" ending must carry the optimum too. A failing instance is
# shrunk line by line while it keeps failing and saved under the regressions
# directory with a .info file (the first --max-saved, default 3, of a run).
# --files reruns given instances; --rerun DIR reruns every instance that this
# script saved in DIR, each with the options recorded in its .info file.
#
# Exit status: 0 passed, 1 a failure, 2 usage, 77 tavik cannot solve yet (it
# ends a trivial instance with status 50, "c Error: ..." and "s UNKNOWN", or
# declines every instance so after reading it).
set -u

here=$(cd "$(dirname "$0")" && pwd)
check='' brute='' gen='' tavik='' kind='' seeds='' vars=3-12 timeout=20 jobs=4
exact=1 allow_timeout=0 shrink=1 gz=1 selftest=0 max_saved=3
regressions=$here/../regressions work=''
files=() rerun=''
topts=()

usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2; exit 2; }

while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=$2; shift 2 ;;
    --brute) brute=$2; shift 2 ;;
    --gen) gen=$2; shift 2 ;;
    --tavik) tavik=$2; shift 2 ;;
    --kind) kind=$2; shift 2 ;;
    --seeds) seeds=$2; shift 2 ;;
    --vars) vars=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --inexact) exact=0; shift ;;
    --allow-timeout) allow_timeout=1; shift ;;
    --no-shrink) shrink=0; shift ;;
    --no-gzip) gz=0; shift ;;
    --max-saved) max_saved=$2; shift 2 ;;
    --regressions) regressions=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --selftest) selftest=1; shift ;;
    --rerun) rerun=$2; shift 2 ;;
    --files) shift; while [ $# -gt 0 ] && [ "$1" != -- ]; do files+=("$1"); shift; done ;;
    --) shift; topts=("$@"); break ;;
    *) echo "run_diff.sh: unknown argument $1" >&2; usage ;;
  esac
done
[ -n "$check" ] && [ -n "$brute" ] && [ -n "$gen" ] || usage
[ -n "$work" ] || work=$(mktemp -d "${TMPDIR:-/tmp}/tavik-diff.XXXXXX")
mkdir -p "$work"

range_lo() { printf '%s' "${1%-*}"; }
range_hi() { printf '%s' "${1#*-}"; }

# ---------------------------------------------------------------------------
# Self-test of the generator, the brute-force finder, the checker and this
# script, with stand-in solvers built from tavik_brute.
if [ $selftest -eq 1 ]; then
  bad=0
  fail() { echo "SELFTEST FAILED: $*"; bad=1; }
  for k in wcnf-old wcnf-new wcnf-unweighted opb; do
    ext=wcnf; [ $k = opb ] && ext=opb
    for s in $(seq 1 25); do
      n=$((3 + s % 10))
      f=$work/$k-$s.$ext
      "$gen" --seed "$s" --kind $k --vars $n > "$f" || { fail "gen $k seed $s"; continue; }
      "$gen" --seed "$s" --kind $k --vars $n | cmp -s - "$f" || fail "gen $k seed $s is not deterministic"
      opt=$("$brute" "$f") || { fail "brute $k seed $s: cannot read the instance"; continue; }
      "$brute" --answer "$f" > "$f.out"; rc=$?
      v=$("$check" --exit-status $rc --optimum "$opt" --exact "$f" "$f.out") || fail "check $k seed $s: $v"
    done
    "$gen" --seed 1 --kind $k --vars 8 | cmp -s - <("$gen" --seed 2 --kind $k --vars 8) &&
      fail "gen $k: seeds 1 and 2 give the same instance"
  done

  # Stand-in solvers: a correct one, one whose "o" lines increase, and one
  # that cannot solve yet.
  mk() { printf '#!/usr/bin/env bash\n%s\n' "$2" > "$work/$1"; chmod +x "$work/$1"; }
  pick='for a in "$@"; do case "$a" in -*) ;; *) f=$a ;; esac; done'
  mk fake-good "$pick; \"$brute\" --answer \"\$f\""
  mk fake-bad "$pick; echo 'o -100'; \"$brute\" --answer \"\$f\""
  mk fake-none "echo 'c Error: algorithm not available.'; echo 's UNKNOWN'; exit 50"
  mk fake-partial "$pick; if grep -q '^h' \"\$f\"; then
    printf 'c ===[ Problem Statistics ]===\\nc Error: not built.\\ns UNKNOWN\\n'; exit 50; fi
    \"$brute\" --answer \"\$f\""
  common=(--check "$check" --brute "$brute" --gen "$gen" --timeout 10 --jobs 2)
  for k in wcnf-new opb; do
    out=$(bash "$0" "${common[@]}" --tavik "$work/fake-good" --kind $k --seeds 1-8 --work "$work/good-$k" \
          --regressions "$work/reg-good" 2>&1) || fail "run_diff with a correct solver ($k): $out"
  done
  out=$(bash "$0" "${common[@]}" --tavik "$work/fake-partial" --kind wcnf-new --seeds 1-8 \
        --work "$work/partial" --regressions "$work/reg-partial" 2>&1) ||
    fail "run_diff with a solver that declines some instances: $out"
  case "$out" in *" 0 skipped"*) fail "nothing skipped: $out" ;; esac
  out=$(bash "$0" "${common[@]}" --tavik "$work/fake-bad" --kind wcnf-old --seeds 1-2 --work "$work/bad" \
        --regressions "$work/reg-bad" 2>&1)
  rc=$?
  [ $rc -eq 1 ] || fail "run_diff with a wrong solver exited $rc: $out"
  ls "$work/reg-bad"/wcnf-old-s*.wcnf* > /dev/null 2>&1 || fail "no regression saved: $out"
  ls "$work/reg-bad"/*.info > /dev/null 2>&1 || fail "no .info saved"
  out=$(bash "$0" --check "$check" --brute "$brute" --gen "$gen" --tavik "$work/fake-good" \
        --rerun "$work/reg-bad" --work "$work/rerun" 2>&1) || fail "--rerun with a correct solver: $out"
  case "$out" in *"2 of 2 instances passed"*) ;; *) fail "--rerun did not rerun both: $out" ;; esac
  out=$(bash "$0" "${common[@]}" --tavik "$work/fake-none" --kind opb --seeds 1-2 --work "$work/none" 2>&1)
  rc=$?
  [ $rc -eq 77 ] || fail "run_diff with an unavailable solver exited $rc (expected 77): $out"
  bash "$0" "${common[@]}" --tavik "$work/no-such-solver" --kind opb --seeds 1-2 --work "$work/none" \
       > /dev/null 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "run_diff with a missing solver exited $rc (expected 2)"
  [ $bad -eq 0 ] && echo "selftest passed"
  exit $bad
fi

# ---------------------------------------------------------------------------
[ -n "$tavik" ] || usage
[ -x "$tavik" ] || { echo "run_diff.sh: $tavik is not an executable" >&2; exit 2; }
stem_of() { local b=${1%.gz}; b=${b%.wcnf}; printf '%s' "${b%.opb}"; }
if [ -n "$rerun" ]; then
  for f in "$rerun"/*.wcnf "$rerun"/*.wcnf.gz "$rerun"/*.opb; do
    [ -f "$f" ] && grep -qs '^found by: run_diff.sh' "$(stem_of "$f").info" && files+=("$f")
  done
  if [ ${#files[@]} -eq 0 ]; then echo "no saved instances in $rerun"; exit 0; fi
fi
[ ${#files[@]} -gt 0 ] || { [ -n "$kind" ] && [ -n "$seeds" ]; } || usage
case "$kind" in ''|wcnf-old|wcnf-new|wcnf-unweighted|opb) ;; *) echo "unknown kind $kind" >&2; exit 2 ;; esac

is_opb() { case "$1" in *.opb|*.opb.gz) return 0 ;; *) return 1 ;; esac; }

# The solver options of one run: OPB input needs -formula=1.
run_tavik() {  # file out -> exit status
  local f=$1 out=$2 opts=("${topts[@]}")
  if is_opb "$f"; then
    case " ${opts[*]} " in *" -formula="*) ;; *) opts+=(-formula=1) ;; esac
  fi
  timeout --preserve-status -k 5 -s TERM "$timeout" "$tavik" "${opts[@]}" "$f" > "$out" 2> "$out.err"
}

# Judges one instance; prints the verdict line; returns 0 when it passed, 1
# when it failed and 3 when it could not be judged: an instance too large for
# the brute force, or one that tavik read (its statistics box is printed) and
# then declined with status 50, "c Error: ..." and "s UNKNOWN", as it does for
# an algorithm that is not built yet or does not take this kind of input.
judge() {  # file out
  local f=$1 out=$2 opt rc v flags=()
  opt=$("$brute" "$f" 2> "$out.brute") || { echo "skipped by the brute force: $(cat "$out.brute")"; return 3; }
  run_tavik "$f" "$out"; rc=$?
  if [ $rc -eq 50 ] && grep -q 'Problem Statistics' "$out" && grep -Eq '^(c )?Error: ' "$out" &&
     grep -qx 's UNKNOWN' "$out"; then
    echo "skipped: $(grep -E -m1 '^(c )?Error: ' "$out")"
    return 3
  fi
  [ $exact -eq 1 ] && flags+=(--exact)
  v=$("$check" --exit-status $rc --optimum "$opt" "${flags[@]}" "$f" "$out" 2>&1)
  local ok=$?
  if [ $ok -ne 0 ]; then echo "exit $rc, optimum $opt: $v"; return 1; fi
  case $rc in
    10|20|30) ;;
    40) if [ $allow_timeout -eq 0 ]; then echo "exit 40 (timed out after ${timeout}s?), optimum $opt: $v"; return 1; fi ;;
    *) echo "exit $rc on a valid instance, optimum $opt: $v $(grep -m1 '^c Error' "$out")"; return 1 ;;
  esac
  echo "$v (optimum $opt)"
  return 0
}

# Removes lines one at a time while the instance keeps failing.
shrink_file() {  # plain file, shrunk in place
  local f=$1 tmp=$1.try n i budget=150 changed=1
  while [ $changed -eq 1 ] && [ $budget -gt 0 ]; do
    changed=0
    n=$(wc -l < "$f")
    i=$n
    while [ "$i" -ge 1 ] && [ $budget -gt 0 ]; do
      sed "${i}d" "$f" > "$tmp"
      budget=$((budget - 1))
      judge "$tmp" "$tmp.out" > /dev/null
      if [ $? -eq 1 ]; then cp "$tmp" "$f"; changed=1; fi
      i=$((i - 1))
    done
  done
  rm -f "$tmp" "$tmp".out*
}

save_failure() {  # file name verdict
  local f=$1 name=$2 verdict=$3 plain ext dest
  mkdir -p "$regressions"
  ext=wcnf; is_opb "$f" && ext=opb
  plain=$work/$name.shrunk.$ext
  case "$f" in *.gz) gzip -dc "$f" > "$plain" ;; *) cp "$f" "$plain" ;; esac
  [ $shrink -eq 1 ] && shrink_file "$plain"
  dest=$regressions/$name.$ext
  case "$f" in *.gz) gzip -c "$plain" > "$dest.gz"; dest=$dest.gz ;; *) cp "$plain" "$dest" ;; esac
  {
    echo "instance: $(basename "$dest")"
    echo "found by: run_diff.sh${kind:+ --kind $kind}"
    echo "tavik options: ${topts[*]}"
    echo "verdict on the original instance: $verdict"
    echo "verdict on the saved instance: $(judge "$dest" "$work/$name.final.out")"
  } > "$regressions/$name.info"
  echo "  saved $dest"
}

# A trivial instance first: a solver that cannot solve yet ends it with
# status 50, "c Error: ..." and "s UNKNOWN", and the whole run is skipped.
probe=$work/probe.wcnf
if [ "$kind" = opb ] || { [ ${#files[@]} -gt 0 ] && is_opb "${files[0]}"; }; then
  probe=$work/probe.opb
  printf 'min: +1 x1 ;\n+1 x1 +1 x2 >= 1 ;\n' > "$probe"
elif [ "$kind" = wcnf-unweighted ]; then
  printf 'p wcnf 2 2 10\n10 1 2 0\n1 -1 0\n' > "$probe"
else
  printf 'p wcnf 2 2 10\n10 1 2 0\n3 -1 0\n' > "$probe"
fi
run_tavik "$probe" "$probe.out"; rc=$?
if [ $rc -eq 126 ] || [ $rc -eq 127 ]; then
  echo "run_diff.sh: cannot run $tavik: $(head -c 300 "$probe.out.err")" >&2
  exit 2
fi
if [ $rc -eq 50 ] && grep -Eq '^(c )?Error: ' "$probe.out" && grep -qx 's UNKNOWN' "$probe.out"; then
  echo "SKIP: tavik cannot solve yet: $(grep -E -m1 '^(c )?Error: ' "$probe.out")"
  exit 77
fi

# The instances of this run.
names=() paths=()
if [ ${#files[@]} -gt 0 ]; then
  for f in "${files[@]}"; do names+=("$(basename "$f")"); paths+=("$f"); done
else
  vlo=$(range_lo "$vars") vhi=$(range_hi "$vars")
  for s in $(seq "$(range_lo "$seeds")" "$(range_hi "$seeds")"); do
    n=$((vlo + s % (vhi - vlo + 1)))
    ext=wcnf; [ "$kind" = opb ] && ext=opb
    name=$kind-s$s-v$n
    f=$work/$name.$ext
    "$gen" --seed "$s" --kind "$kind" --vars "$n" > "$f" || exit 2
    if [ "$ext" = wcnf ] && [ $gz -eq 1 ] && [ $((s % 4)) -eq 3 ]; then gzip -f "$f"; f=$f.gz; fi
    names+=("$name"); paths+=("$f")
  done
fi

# Runs them, a few at a time.
running=0
for i in "${!paths[@]}"; do
  (
    # A saved instance runs with the options that found its failure.
    info=$(stem_of "${paths[$i]}").info
    if [ ${#files[@]} -gt 0 ] && [ -f "$info" ]; then
      read -r -a topts <<< "$(sed -n 's/^tavik options: *//p' "$info")"
    fi
    judge "${paths[$i]}" "$work/${names[$i]}.out" > "$work/${names[$i]}.verdict"
    echo $? > "$work/${names[$i]}.rc"
  ) &
  running=$((running + 1))
  if [ $running -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

# A solver that fails everything should not flood the regressions folder:
# only the first few failures are shrunk and saved.
failures=0 saved=0 skipped=0
for i in "${!paths[@]}"; do
  name=${names[$i]}
  case "$(cat "$work/$name.rc")" in
    0) ;;
    3) skipped=$((skipped + 1)); echo "skip $name: $(cat "$work/$name.verdict")" ;;
    *)
      failures=$((failures + 1))
      echo "FAIL $name: $(cat "$work/$name.verdict")"
      if [ ${#files[@]} -eq 0 ] && [ $saved -lt "$max_saved" ]; then
        save_failure "${paths[$i]}" "$name" "$(cat "$work/$name.verdict")"
        saved=$((saved + 1))
      fi
      ;;
  esac
done
total=${#paths[@]}
echo "$((total - failures - skipped)) of $total instances passed, $skipped skipped${kind:+ ($kind)}; work files in $work"
[ $failures -eq 0 ] || exit 1
[ $skipped -lt "$total" ] || exit 77
exit 0
