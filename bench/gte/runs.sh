# Shared by the OPB runners of this folder, sourced after they set $here:
# takes [LIMIT] TAVIK... from the command line (LIMIT in seconds, 60 by
# default), leaving the builds in "$@", gives a scratch folder $tmp that is
# removed on exit, and prints the heading and the rows of their tables.
limit=60
case "${1:-}" in [0-9]*) limit="$1"; shift ;; esac
[ $# -ge 1 ] || { echo "usage: $0 [LIMIT] TAVIK..." >&2; exit 2; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# header A B: the table's heading, with the names of the columns A and B.
header() {
    printf '| %s | %s | build | peak MB | first "o" s | end s | last "o" | status line | exit |\n' "$1" "$2"
    printf '|---|---|---|---|---|---|---|---|---|\n'
}

# row A B SPACE_KB TAVIK INPUT: TAVIK's default search on the OPB file INPUT
# under an address-space limit of SPACE_KB and a SIGTERM after $limit
# seconds, as one table row: the columns A and B, the build (the name of
# TAVIK's folder), then what measure_run.py measured.
row() {
    python3 "$here/measure_run.py" "$limit" "$3" "$4" -formula=1 "$5" |
        awk -v a="$1" -v b="$2" -v build="$(basename "$(dirname "$4")")" -F'\t' \
            '{ printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", a, b, build, $1, $2, $3, $4, $5, $6 }'
}
