#!/usr/bin/env bash
# One run of the case-search benchmark: a private MariaDB server, one DsQMX
# of the staged installation without the dispatcher's pause (DispatchPauseMs
# 0), an office database filled with many cases by the benchmark program.
# Build first: scripts/run-system.sh. Everything it starts it stops again.
# Arguments go to the program (bench_suit_search --help).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/installation.sh
bench_office_server bench_suit_search unpaced
bench_run unpaced --port "$port" "$@"
