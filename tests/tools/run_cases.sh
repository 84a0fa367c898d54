#!/usr/bin/env bash
# Runs the tools' fixture tables: checker.table (input, solver output,
# expected verdict) and brute.table (input, expected optimum).
set -u

check='' brute='' cases='' work=''
while [ $# -gt 0 ]; do
  case "$1" in
    --check) check=$2; shift 2 ;;
    --brute) brute=$2; shift 2 ;;
    --gen) shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    *) echo "run_cases.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$check" ] && [ -n "$brute" ] && [ -n "$cases" ] && [ -n "$work" ] || {
  echo "usage: run_cases.sh --check PATH --brute PATH --cases DIR --work DIR" >&2; exit 2; }
mkdir -p "$work"

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; s=${s%"${s##*[![:space:]]}"}; printf '%s' "$s"; }

# gz:FILE names a gzip-compressed copy of FILE.
input_path() {
  local name=$1
  if [ "${name#gz:}" != "$name" ]; then
    name=${name#gz:}
    gzip -c "$cases/$name" > "$work/$name.gz"
    printf '%s' "$work/$name.gz"
  else
    printf '%s' "$cases/$name"
  fi
}

# Every run is bounded (status 124), so a tool that never ends fails its row
# instead of hanging the test.
bounded() { timeout -k 10 600 "$@"; }

failures=0 total=0
report() { echo "FAILED $1: $2"; failures=$((failures + 1)); }

while IFS= read -r row; do
  case "$row" in ''|'#'*) continue ;; esac
  IFS='|' read -r name input args out expect <<< "$row"
  name=$(trim "$name"); input=$(trim "$input"); args=$(trim "$args"); expect=$(trim "$expect")
  out=${out# }; out=${out% }
  total=$((total + 1))
  printf '%b\n' "$out" > "$work/$name.out"
  path=$(input_path "$input")
  # shellcheck disable=SC2086
  got=$(bounded "$check" $args "$path" "$work/$name.out" 2>&1); rc=$?
  first=${got%%$'\n'*}
  case "$expect" in
    ERROR) [ $rc -eq 2 ] || report "$name" "expected an input error (exit 2), got exit $rc: $first" ;;
    OK*) { [ $rc -eq 0 ] && [ "${first#"$expect"}" != "$first" ]; } ||
           report "$name" "expected '$expect', got exit $rc: $first" ;;
    FAIL*) { [ $rc -eq 1 ] && [ "${first#"$expect"}" != "$first" ]; } ||
           report "$name" "expected '$expect', got exit $rc: $first" ;;
    *) report "$name" "bad expected verdict '$expect'" ;;
  esac
done < "$cases/checker.table"

while IFS= read -r row; do
  case "$row" in ''|'#'*) continue ;; esac
  IFS='|' read -r input expect <<< "$row"
  input=$(trim "$input"); expect=$(trim "$expect")
  total=$((total + 1))
  path=$(input_path "$input")
  got=$(bounded "$brute" "$path" 2>/dev/null); rc=$?
  if [ "$expect" = REFUSED ]; then
    [ $rc -eq 2 ] || report "brute $input" "expected a refusal (exit 2), got exit $rc: $got"
  else
    { [ $rc -eq 0 ] && [ "$got" = "$expect" ]; } || report "brute $input" "expected $expect, got exit $rc: $got"
  fi
done < "$cases/brute.table"

echo "$((total - failures)) of $total cases passed"
[ $failures -eq 0 ]
