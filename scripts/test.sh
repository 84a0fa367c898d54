#!/bin/sh
# Builds and runs the test suite.
#   scripts/test.sh            release build, every test
#   scripts/test.sh sanitize   sanitizer build, unit tests only
set -e
cd "$(dirname "$0")/.."
config="${1:-release}"
scripts/install-deps.sh
scripts/build.sh "$config"
jobs="$(nproc 2>/dev/null || echo 4)"
if [ "$config" = sanitize ]; then
    ctest --test-dir "build/$config" -L unit -j "$jobs" --output-on-failure
else
    ctest --test-dir "build/$config" -j "$jobs" --output-on-failure
fi
