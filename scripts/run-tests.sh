#!/usr/bin/env bash
# Every test of the project: installs what is missing, builds the fuzz targets
# (clang) and the sanitized test tree, then runs CTest, which starts and stops
# its own private MariaDB server. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQMX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz

cmake -S . -B build-test -G Ninja -DQMX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DQMX_FUZZ_BIN_DIR="$root/build-fuzz/tests/fuzz" >/dev/null
ninja -C build-test

cd build-test
ctest --output-on-failure -j2 --timeout 600
