#!/bin/sh
# Installs what the build and the tests need and is missing (Debian, as root).
set -e
need=""
command -v cmake >/dev/null 2>&1 || need="$need cmake"
command -v g++ >/dev/null 2>&1 || need="$need g++"
command -v make >/dev/null 2>&1 || need="$need make"
command -v gzip >/dev/null 2>&1 || need="$need gzip"
[ -f /usr/include/zlib.h ] || need="$need zlib1g-dev"
[ -f /usr/include/gtest/gtest.h ] || need="$need libgtest-dev"
if [ -n "$need" ]; then
    echo "installing:$need"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $need
fi
