#!/usr/bin/env bash
# One run of the message-port benchmark: the message port and its clients
# in one process on loopback, no database and no installation needed. Builds
# the Release tree build/ first (under the shared build lock) and runs the
# program under the same lock, so that no build competes for the cores.
# Arguments go to the program (bench_message_fanout --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bench="$PWD/build/bench/bench_message_fanout"
flock /tmp/qmx-build.lock ninja -C build bench_message_fanout
flock /tmp/qmx-build.lock "$bench" "$@"
