#!/bin/sh
# Runs tavik on one row of the CLI table and compares exit status and output.
#   run_case.sh TAVIK DATA_DIR EXPECTED_DIR STATUS STDOUT STDERR [ARGS...]
# STDOUT and STDERR name files under EXPECTED_DIR holding the exact output, or
# "-" to skip the comparison; a file ending in ".head" holds only the first
# lines of the output. CPU times in the statistics box are masked. "@DATA@" in ARGS stands for DATA_DIR. The
# binary's path is shown as "tavik" in the output, and "@TMP@" in ARGS is a
# fresh temporary directory.
tavik="$1"; data="$2"; expected="$3"; status="$4"; out="$5"; err="$6"
shift 6
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
args=""
for a in "$@"; do
    a="$(printf '%s' "$a" | sed -e "s|@DATA@|$data|g" -e "s|@TMP@|$tmp|g")"
    args="$args '$a'"
done
# Bounded, so that a run that never ends fails instead of hanging the test
# (the slowest row needs well under a second).
eval "timeout -k 10 600 \"$tavik\" $args" >"$tmp/stdout" 2>"$tmp/stderr"
rc=$?
fail=0
if [ "$rc" = 124 ]; then
    echo "still running after 600 s; stopped. Its output:"
    tail -20 "$tmp/stdout"
    exit 1
fi
if [ "$status" != "-" ] && [ "$rc" != "$status" ]; then
    echo "exit status $rc, expected $status"
    fail=1
fi
for stream in stdout stderr; do
    if [ "$stream" = stdout ]; then want="$out"; else want="$err"; fi
    [ "$want" = "-" ] && continue
    sed -e "s|$tavik|tavik|g" -e "s|$data|@DATA@|g" \
        -e 's/^\(c |  Parse time: *\)[0-9.]* s/\1X s/' "$tmp/$stream" >"$tmp/$stream.norm"
    case "$want" in
        *.head)
            head -n "$(wc -l <"$expected/$want")" "$tmp/$stream.norm" >"$tmp/$stream.cut"
            mv "$tmp/$stream.cut" "$tmp/$stream.norm" ;;
    esac
    if ! cmp -s "$expected/$want" "$tmp/$stream.norm"; then
        echo "$stream differs from $want:"
        diff "$expected/$want" "$tmp/$stream.norm" | head -40
        fail=1
    fi
done
exit $fail
