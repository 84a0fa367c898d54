#!/bin/sh
# A SIGTERM while the input is still being read (here: a FIFO whose writer
# has not finished) ends the run with "s UNKNOWN" and status 40.
tavik="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkfifo "$tmp/in.wcnf"
"$tavik" "$tmp/in.wcnf" >"$tmp/out" 2>&1 &
pid=$!
exec 3>"$tmp/in.wcnf"          # opens the FIFO: tavik's open returns
printf 'p wcnf 3 2 10\n10 1 2 0\n' >&3
sleep 1                        # tavik now waits for more input
kill -TERM "$pid"
wait "$pid"
rc=$?
exec 3>&-
if [ "$rc" != 40 ] || [ "$(tail -n 1 "$tmp/out")" != "s UNKNOWN" ]; then
    echo "status $rc, output:"
    cat "$tmp/out"
    exit 1
fi
