#!/usr/bin/env bash
# Differential runs of tavik against the brute-force optimum.
#
#   run_diff.sh --check P --brute P --gen P [--judge P] --tavik P --kind K --seeds A-B
#               [--vars N|A-B] [--timeout SECONDS] [--jobs N] [--inexact]
#               [--allow-timeout] [--no-shrink] [--no-gzip] [--max-saved N]
#               [--instances DIR] [--regressions DIR] [--work DIR] [-- TAVIK OPTIONS...]
#   run_diff.sh ... --tavik P --files FILE...   [-- TAVIK OPTIONS...]
#   run_diff.sh ... --tavik P --rerun DIR       [-- TAVIK OPTIONS...]
#   run_diff.sh ... --instances DIR --prepare K:A-B[,C-D...]... [--vars N|A-B] [--jobs N]
#   run_diff.sh --check P --brute P --gen P [--judge P] --selftest --work DIR
#
# Each seed gives one instance (tavik_gen); tavik_brute computes its optimum;
# tavik_judge runs tavik under a timeout and judges the answer with
# tavik_check --optimum. A run must end on its own with status 10, 20 or 30
# (status 50 on a generated instance is a failure, and so is a timeout unless
# --allow-timeout) and, unless --inexact, a "s SATISFIABLE" ending must carry
# the optimum too. A failing instance is shrunk line by line while it keeps
# failing and saved under the regressions directory with a .info file (the
# first --max-saved, default 3, of a run). --files reruns given instances;
# --rerun DIR reruns every instance that this script saved in DIR, each with
# the options recorded in its .info file.
#
# --prepare writes the instances of the given kinds and seeds into the
# --instances directory, each with its optimum beside it (FILE.opt), so that
# runs of many configurations share one generation and one brute force: a
# run given --instances takes an instance from there when its FILE.opt is
# there, and makes it itself otherwise. --judge defaults to tavik_judge next
# to the checker.
#
# Exit status: 0 passed, 1 a failure, 2 usage, 77 tavik cannot solve yet (it
# ends a trivial instance with status 50, "c Error: ..." and "s UNKNOWN", or
# declines every instance so after reading it).
set -u

here=$(cd "$(dirname "$0")" && pwd)
check='' brute='' gen='' judge='' tavik='' kind='' seeds='' vars=3-12 timeout=20 jobs=4
exact=1 allow_timeout=0 shrink=1 gz=1 selftest=0 max_saved=3
regressions=$here/../regressions work='' instances=''
files=() rerun='' prepare=()
topts=()

usage() { awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0" >&2; exit 2; }

while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=$2; shift 2 ;;
    --brute) brute=$2; shift 2 ;;
    --gen) gen=$2; shift 2 ;;
    --judge) judge=$2; shift 2 ;;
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
    --instances) instances=$2; shift 2 ;;
    --prepare) prepare+=("$2"); shift 2 ;;
    --selftest) selftest=1; shift ;;
    --rerun) rerun=$2; shift 2 ;;
    --files) shift; while [ $# -gt 0 ] && [ "$1" != -- ]; do files+=("$1"); shift; done ;;
    --) shift; topts=("$@"); break ;;
    *) echo "run_diff.sh: unknown argument $1" >&2; usage ;;
  esac
done
[ -n "$check" ] && [ -n "$brute" ] && [ -n "$gen" ] || usage
[ -n "$judge" ] || judge=$(dirname "$check")/tavik_judge

vlo=${vars%-*} vhi=${vars#*-}

# The instance of seed $2 of kind $1 in directory $3: sets name, plain (the
# file as generated) and file (plain, or plain.gz for every fourth WCNF seed
# unless --no-gzip).
instance() {
  local ext=wcnf
  [ "$1" = opb ] && ext=opb
  n=$((vlo + $2 % (vhi - vlo + 1)))
  name=$1-s$2-v$n
  plain=$3/$name.$ext
  file=$plain
  if [ $ext = wcnf ] && [ $gz -eq 1 ] && [ $(($2 % 4)) -eq 3 ]; then file=$plain.gz; fi
}
make_instance() {  # kind seed, after instance
  "$gen" --seed "$2" --kind "$1" --vars "$n" > "$plain" || return 1
  [ "$file" = "$plain" ] || gzip -f "$plain"
}

# ---------------------------------------------------------------------------
# The shared instances: made once for every run that names the directory.
# They stay while tavik_gen and tavik_brute are unchanged; an instance counts
# as made once its optimum is written, which comes last.
if [ ${#prepare[@]} -gt 0 ]; then
  [ -n "$instances" ] || usage
  mkdir -p "$instances" || exit 2
  # Two test runs in one build tree take turns here.
  exec 9>> "$instances/lock"
  command -v flock > /dev/null && flock 9
  stamp="$(cksum < "$gen") $(cksum < "$brute")" || exit 2
  old=''
  [ -f "$instances/stamp" ] && read -r old < "$instances/stamp"
  if [ "$old" != "$stamp" ]; then
    find "$instances" -maxdepth 1 -type f -name '*-s*-v*' -delete
    printf '%s\n' "$stamp" > "$instances/stamp" || exit 2
  fi
  declare -A seen=()
  todo=()
  for spec in "${prepare[@]}"; do
    k=${spec%%:*} ranges=${spec#*:}
    case "$k" in wcnf-old|wcnf-new|wcnf-unweighted|opb) ;; *) echo "unknown kind $k" >&2; exit 2 ;; esac
    IFS=, read -r -a ranges <<< "$ranges"
    for r in "${ranges[@]}"; do
      for ((s = ${r%-*}; s <= ${r#*-}; s++)); do
        [ -n "${seen[$k:$s]:-}" ] && continue
        seen[$k:$s]=1
        instance "$k" "$s" "$instances"
        [ -s "$file.opt" ] || todo+=("$k:$s")
      done
    done
  done
  # Several workers, each making every jobs-th instance of the list.
  pids=()
  for ((w = 0; w < jobs; w++)); do
    (
      for ((i = w; i < ${#todo[@]}; i += jobs)); do
        k=${todo[$i]%%:*} s=${todo[$i]#*:}
        instance "$k" "$s" "$instances"
        make_instance "$k" "$s" || { echo "tavik_gen failed on $k seed $s" >&2; exit 1; }
        # An instance the brute force refuses keeps no optimum: every run
        # then judges it itself and reports the refusal.
        "$brute" "$file" > "$file.opt" 2> /dev/null || rm -f "$file.opt"
      done
    ) &
    pids+=($!)
  done
  bad=0
  for p in "${pids[@]}"; do wait "$p" || bad=1; done
  echo "${#seen[@]} instances in $instances, ${#todo[@]} made now"
  exit $bad
fi

[ -n "$work" ] || work=$(mktemp -d "${TMPDIR:-/tmp}/tavik-diff.XXXXXX")
mkdir -p "$work"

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
  common=(--check "$check" --brute "$brute" --gen "$gen" --judge "$judge" --timeout 10 --jobs 2)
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
  out=$(bash "$0" --check "$check" --brute "$brute" --gen "$gen" --judge "$judge" --tavik "$work/fake-good" \
        --rerun "$work/reg-bad" --work "$work/rerun" 2>&1) || fail "--rerun with a correct solver: $out"
  case "$out" in *"2 of 2 instances passed"*) ;; *) fail "--rerun did not rerun both: $out" ;; esac
  out=$(bash "$0" "${common[@]}" --tavik "$work/fake-none" --kind opb --seeds 1-2 --work "$work/none" 2>&1)
  rc=$?
  [ $rc -eq 77 ] || fail "run_diff with an unavailable solver exited $rc (expected 77): $out"
  bash "$0" "${common[@]}" --tavik "$work/no-such-solver" --kind opb --seeds 1-2 --work "$work/none" \
       > /dev/null 2>&1
  rc=$?
  [ $rc -eq 2 ] || fail "run_diff with a missing solver exited $rc (expected 2)"

  # Shared instances are the very files a run makes itself; a run takes them
  # and their optima, and makes what is missing.
  inst=$work/instances
  rm -rf "$inst" "$work/shared" "$work/shared-wrong" "$work/stuck"
  out=$(bash "$0" "${common[@]}" --instances "$inst" --prepare wcnf-new:1-8 --prepare opb:1-4,3-8 2>&1) ||
    fail "--prepare: $out"
  for f in "$work"/good-wcnf-new/wcnf-new-s*.wcnf "$work"/good-wcnf-new/wcnf-new-s*.wcnf.gz \
           "$work"/good-opb/opb-s*.opb; do
    g=$inst/${f##*/}
    [ -s "$g.opt" ] || { fail "no shared ${f##*/} with its optimum"; continue; }
    case "$f" in
      *.gz) cmp -s <(gzip -dc "$f") <(gzip -dc "$g") ;;
      *) cmp -s "$f" "$g" ;;
    esac || fail "shared ${f##*/} differs from the one a run makes"
    [ "$(cat "$g.opt")" = "$("$brute" "$f")" ] || fail "shared optimum of ${f##*/} differs"
  done
  missing=$(cd "$inst" && echo wcnf-new-s2-*.wcnf)
  rm -f "$inst/$missing.opt"
  out=$(bash "$0" "${common[@]}" --tavik "$work/fake-good" --kind wcnf-new --seeds 1-8 --instances "$inst" \
        --work "$work/shared" 2>&1) || fail "run_diff on shared instances: $out"
  case "$out" in *"8 of 8 instances passed"*) ;; *) fail "shared instances not all judged: $out" ;; esac
  made=$(cd "$work/shared" && echo wcnf-new-s*.wcnf*)
  [ "$made" = "$missing" ] || fail "a run on shared instances made '$made' itself, not only $missing"
  wrong=$(cd "$inst" && echo wcnf-new-s1-*.wcnf)
  cp "$inst/$wrong.opt" "$work/opt.keep"
  echo 123456789 > "$inst/$wrong.opt"
  out=$(bash "$0" "${common[@]}" --tavik "$work/fake-good" --kind wcnf-new --seeds 1-2 --instances "$inst" \
        --max-saved 0 --work "$work/shared-wrong" 2>&1)
  rc=$?
  case "$rc $out" in "1 "*"FAIL ${wrong%.wcnf}: exit "*", optimum 123456789: FAIL"*) ;;
    *) fail "a shared optimum was not used (exit $rc): $out" ;; esac
  cp "$work/opt.keep" "$inst/$wrong.opt"

  # Every run is bounded: SIGTERM at the timeout, SIGKILL 5 s later for a run
  # that ignores it; both fail with the status that ended them.
  mk fake-stuck "$pick; case \"\$f\" in
    *-s1-*) sleep 60 ;;
    *-s2-*) trap '' TERM; sleep 60 ;;
    esac; \"$brute\" --answer \"\$f\""
  out=$(bash "$0" "${common[@]}" --timeout 1 --tavik "$work/fake-stuck" --kind wcnf-new --seeds 1-3 \
        --max-saved 0 --work "$work/stuck" 2>&1)
  rc=$?
  case "$rc $out" in "1 "*"FAIL wcnf-new-s1-v4: exit 143, "*"FAIL wcnf-new-s2-v5: exit 137, "*"1 of 3 instances"*) ;;
    *) fail "timeouts not enforced (exit $rc): $out" ;; esac
  [ $bad -eq 0 ] && echo "selftest passed"
  exit $bad
fi

# ---------------------------------------------------------------------------
[ -n "$tavik" ] || usage
[ -x "$tavik" ] || { echo "run_diff.sh: $tavik is not an executable" >&2; exit 2; }
[ -x "$judge" ] || { echo "run_diff.sh: $judge is not an executable" >&2; exit 2; }

# The value of the first "PREFIX..." line of file $1, in $line; false if none.
info_line() {  # file prefix
  local l
  while IFS= read -r l || [ -n "$l" ]; do
    case "$l" in "$2"*) line=${l#"$2"}; return 0 ;; esac
  done < "$1"
  return 1
}
stem_of() { stem=${1%.gz}; stem=${stem%.wcnf}; stem=${stem%.opb}; }

if [ -n "$rerun" ]; then
  for f in "$rerun"/*.wcnf "$rerun"/*.wcnf.gz "$rerun"/*.opb; do
    [ -f "$f" ] || continue
    stem_of "$f"
    [ -f "$stem.info" ] && info_line "$stem.info" 'found by: run_diff.sh' && files+=("$f")
  done
  if [ ${#files[@]} -eq 0 ]; then echo "no saved instances in $rerun"; exit 0; fi
fi
[ ${#files[@]} -gt 0 ] || { [ -n "$kind" ] && [ -n "$seeds" ]; } || usage
case "$kind" in ''|wcnf-old|wcnf-new|wcnf-unweighted|opb) ;; *) echo "unknown kind $kind" >&2; exit 2 ;; esac

is_opb() { case "$1" in *.opb|*.opb.gz) return 0 ;; *) return 1 ;; esac; }

# tavik_judge is the one judge of answers: the list $1 of "NAME<tab>FILE"
# lines (a third field: the tavik options of that case alone) is run a few
# at a time; WORK/NAME.verdict and WORK/NAME.rc get the verdict line and 0
# (passed), 1 (failed) or 3 (not judged: too large for the brute force, or
# read and then declined by tavik with status 50, "c Error: ..." and
# "s UNKNOWN", as it does for an algorithm that is not built yet).
judge_opts=(--tavik "$tavik" --check "$check" --brute "$brute" --work "$work" --timeout "$timeout")
[ $exact -eq 1 ] && judge_opts+=(--exact)
[ $allow_timeout -eq 1 ] && judge_opts+=(--allow-timeout)
judge_list() {  # list [judge options...]
  local list=$1
  shift
  "$judge" "${judge_opts[@]}" "$@" "$list" -- "${topts[@]}" ||
    { echo "run_diff.sh: $judge failed" >&2; exit 2; }
}
# The verdict of case $1, in $verdict, and its code, in $code.
verdict_of() {
  verdict='' code=''
  [ -f "$work/$1.rc" ] && read -r code < "$work/$1.rc"
  [ -f "$work/$1.verdict" ] && IFS= read -r -d '' verdict < "$work/$1.verdict"
  while [ "${verdict%$'\n'}" != "$verdict" ]; do verdict=${verdict%$'\n'}; done
}
judge_one() {  # file name: judged like any case; sets verdict and code
  judge_list - --jobs 1 <<< "$2"$'\t'"$1"
  verdict_of "$2"
}

# Removes lines one at a time while the instance keeps failing.
shrink_file() {  # plain file, shrunk in place
  local f=$1 tmp=$1.try n i budget=150 changed=1 verdict code
  while [ $changed -eq 1 ] && [ $budget -gt 0 ]; do
    changed=0
    n=$(wc -l < "$f")
    i=$n
    while [ "$i" -ge 1 ] && [ $budget -gt 0 ]; do
      sed "${i}d" "$f" > "$tmp"
      budget=$((budget - 1))
      judge_one "$tmp" "${tmp##*/}"
      if [ "$code" = 1 ]; then cp "$tmp" "$f"; changed=1; fi
      i=$((i - 1))
    done
  done
  rm -f "$tmp" "$tmp".*
}

save_failure() {  # file name verdict
  local f=$1 name=$2 original=$3 plain ext dest verdict code
  mkdir -p "$regressions"
  ext=wcnf; is_opb "$f" && ext=opb
  plain=$work/$name.shrunk.$ext
  case "$f" in *.gz) gzip -dc "$f" > "$plain" ;; *) cp "$f" "$plain" ;; esac
  [ $shrink -eq 1 ] && shrink_file "$plain"
  dest=$regressions/$name.$ext
  case "$f" in *.gz) gzip -c "$plain" > "$dest.gz"; dest=$dest.gz ;; *) cp "$plain" "$dest" ;; esac
  judge_one "$dest" "$name.final"
  {
    echo "instance: ${dest##*/}"
    echo "found by: run_diff.sh${kind:+ --kind $kind}"
    echo "tavik options: ${topts[*]}"
    echo "verdict on the original instance: $original"
    echo "verdict on the saved instance: $verdict"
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
"$judge" --tavik "$tavik" --timeout "$timeout" --run "$probe" "$probe.out" -- "${topts[@]}"; rc=$?
if [ $rc -eq 126 ] || [ $rc -eq 127 ]; then
  echo "run_diff.sh: cannot run $tavik: $(head -c 300 "$probe.out.err")" >&2
  exit 2
fi
if [ $rc -eq 50 ] && grep -Eq '^(c )?Error: ' "$probe.out" && grep -qx 's UNKNOWN' "$probe.out"; then
  echo "SKIP: tavik cannot solve yet: $(grep -E -m1 '^(c )?Error: ' "$probe.out")"
  exit 77
fi

# The instances of this run, with a list of cases for the judge: a saved
# instance runs with the options that found its failure.
names=() paths=()
list=$work/cases.list
if [ ${#files[@]} -gt 0 ]; then
  for f in "${files[@]}"; do
    name=${f##*/}
    names+=("$name"); paths+=("$f")
    stem_of "$f"
    if [ -f "$stem.info" ]; then
      line=''
      info_line "$stem.info" 'tavik options:'
      read -r -a own <<< "$line"
      printf '%s\t%s\t%s\n' "$name" "$f" "${own[*]}"
    else
      printf '%s\t%s\n' "$name" "$f"
    fi
  done > "$list"
else
  for ((s = ${seeds%-*}; s <= ${seeds#*-}; s++)); do
    if [ -n "$instances" ] && { instance "$kind" "$s" "$instances"; [ -s "$file.opt" ]; }; then :
    else
      instance "$kind" "$s" "$work"
      make_instance "$kind" "$s" || exit 2
    fi
    names+=("$name"); paths+=("$file")
    printf '%s\t%s\n' "$name" "$file"
  done > "$list"
fi

# Runs them, a few at a time; a shared instance comes with its optimum.
if [ -n "$instances" ]; then judge_list "$list" --jobs "$jobs" --optima; else judge_list "$list" --jobs "$jobs"; fi

# A solver that fails everything should not flood the regressions folder:
# only the first few failures are shrunk and saved.
failures=0 saved=0 skipped=0
for i in "${!paths[@]}"; do
  name=${names[$i]}
  verdict_of "$name"
  case "$code" in
    0) ;;
    3) skipped=$((skipped + 1)); echo "skip $name: $verdict" ;;
    *)
      failures=$((failures + 1))
      echo "FAIL $name: $verdict"
      if [ ${#files[@]} -eq 0 ] && [ $saved -lt "$max_saved" ]; then
        save_failure "${paths[$i]}" "$name" "$verdict"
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
