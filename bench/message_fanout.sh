#!/usr/bin/env bash
# One run of the message-port benchmark: the message port and its clients
# in one process on loopback, no database and no installation needed.
# Arguments go to the program (bench_message_fanout --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bench="$PWD/build/bench/bench_message_fanout"
[[ -x "$bench" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }
exec "$bench" "$@"
