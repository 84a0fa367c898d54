#!/bin/sh
# Builds one configuration into build/<config>:
#   release   optimised (-O3, no assertions)
#   debug     assertions and debug information
#   sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, with assertions
set -e
cd "$(dirname "$0")/.."
config="${1:-release}"
case "$config" in
    release)  args="-DCMAKE_BUILD_TYPE=Release" ;;
    debug)    args="-DCMAKE_BUILD_TYPE=Debug" ;;
    sanitize) args="-DCMAKE_BUILD_TYPE=Debug -DTAVIK_SANITIZE=ON" ;;
    *) echo "usage: $0 [release|debug|sanitize]" >&2; exit 2 ;;
esac
jobs="$(nproc 2>/dev/null || echo 4)"
cmake -S . -B "build/$config" $args >/dev/null
cmake --build "build/$config" -j "$jobs"
