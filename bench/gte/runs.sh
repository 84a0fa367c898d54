# Shared by the OPB runners of this folder, sourced after they set $here:
# takes [LIMIT] TAVIK... from the command line (LIMIT in seconds, 60 by
# default), leaving the builds in "$@", and gives a scratch folder $tmp that
# is removed on exit.
limit=60
case "${1:-}" in [0-9]*) limit="$1"; shift ;; esac
[ $# -ge 1 ] || { echo "usage: $0 [LIMIT] TAVIK..." >&2; exit 2; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# measure SPACE_KB TAVIK INPUT: TAVIK's default search on the OPB file INPUT
# under an address-space limit of SPACE_KB and a SIGTERM after $limit
# seconds, one tab-separated line as measure_run.py prints it.
measure() { python3 "$here/measure_run.py" "$limit" "$1" "$2" -formula=1 "$3"; }
