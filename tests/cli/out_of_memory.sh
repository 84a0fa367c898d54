#!/bin/sh
# Memory running out, while reading and during the search, ends the run with
# "c Error: Out of memory.", an answer and status 40, never a crash.
#   out_of_memory.sh TAVIK CHECK
tavik="$1"; check="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
awk 'BEGIN { srand(3); print "p wcnf 100000 600000 1000";
             for (i = 0; i < 600000; i++)
                 printf "%d %d %d %d 0\n", (i % 3 == 0) ? 1000 : 1 + int(rand() * 50),
                        int(rand() * 100000) + 1, -(int(rand() * 100000) + 1), int(rand() * 100000) + 1 }' \
    >"$tmp/in.wcnf"
fail=0
# Every run is bounded (timeout's status 124 fails the test) so that one
# that never ends cannot hang it; a correct run takes a few seconds.
for limit in 30000 60000 120000; do
    (ulimit -v "$limit"; exec timeout -k 10 600 "$tavik" -algorithm=1 -ca=0 "$tmp/in.wcnf") >"$tmp/out" 2>&1
    rc=$?
    if [ "$rc" != 40 ] || ! grep -qx 'c Error: Out of memory.' "$tmp/out" ||
        ! "$check" --exit-status 40 "$tmp/in.wcnf" "$tmp/out" >"$tmp/verdict"; then
        echo "limit ${limit} KiB: status $rc; $(cat "$tmp/verdict" 2>/dev/null)"
        tail -3 "$tmp/out"
        fail=1
    fi
done
# Memory running out inside the local search (a huge number of variables):
# its arrays are freed once on the way out, and the saved model is the answer.
printf '1 11824824 0\n' >"$tmp/huge.wcnf"
(ulimit -v 2097152; exec timeout -k 10 600 "$tavik" "$tmp/huge.wcnf") >"$tmp/out" 2>&1
rc=$?
if [ "$rc" != 40 ] || ! grep -qx 'c Error: Out of memory.' "$tmp/out" ||
    ! "$check" --exit-status 40 "$tmp/huge.wcnf" "$tmp/out" >"$tmp/verdict"; then
    echo "local search out of memory: status $rc; $(cat "$tmp/verdict" 2>/dev/null)"
    grep -v '^v' "$tmp/out" | tail -3
    fail=1
fi
exit $fail
