#!/bin/sh
# A SIGTERM while the input is still being read (here: a FIFO whose writer
# has not finished) ends the run with "s UNKNOWN" and status 40. The FIFO is
# held open for reading and writing here, so opening it never blocks this
# script; the first part of the input waits in it, and tavik, having read
# it, waits for the rest until the signal, one second after its banner.
#   sigterm_fifo.sh TAVIK KILL_AFTER
tavik="$1"; killAfter="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkfifo "$tmp/in.wcnf"
exec 3<>"$tmp/in.wcnf"
printf 'p wcnf 3 2 10\n10 1 2 0\n' >&3
rc=$("$killAfter" --after-output --stderr "$tmp/out" 1000000 "$tmp/out" "$tavik" "$tmp/in.wcnf")
exec 3>&-
if [ "$rc" != 40 ] || [ "$(tail -n 1 "$tmp/out")" != "s UNKNOWN" ]; then
    echo "status $rc, output:"
    cat "$tmp/out"
    exit 1
fi
