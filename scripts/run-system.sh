#!/usr/bin/env bash
# Installs what is missing, builds an optimised tree and stages the
# installation under build/stage/, then says what is there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build

stage="$PWD/build/stage"
echo
echo "Staged installation: $stage"
for dir in Bin Data Temp Set; do echo "  $dir/"; done
echo "Programs and tools in Bin/:"
find "$stage/Bin" -maxdepth 1 -type f -executable -printf '  %f\n' | sort
echo "No server program is started yet: the database server, the message server and the"
echo "updater are not part of this build."
