#!/usr/bin/env bash
# Draws SvQMX's and UpSvQMX's windows in each of their states on a private X
# server (Xvfb) and writes them as PNG files: docs/screenshots/ unless a
# folder is given. The README's pictures come from here.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots}

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQMX_BUILD_TESTS=OFF >/dev/null
ninja -C build qmx-screens
mkdir -p "$out"
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24 -nolisten tcp" \
  build/stage/Bin/qmx-screens "$out"
