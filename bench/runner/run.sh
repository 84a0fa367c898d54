#!/usr/bin/env bash
# Benchmark runner on the real instances; see run.py --help.
#   bench/runner/run.sh --limit 60 --config "-algorithm=1 -ca=0" --clasp bb --out table.md
exec python3 "$(dirname "$0")/run.py" "$@"
