#!/usr/bin/env bash
# One run of the reference-lookup benchmark: a private MariaDB server (which
# DsQMX needs to start), a private installation of the staged DsQMX whose
# Data/ISAM.db the benchmark program fills before the program starts, and
# DsQMX without the dispatcher's pause (DispatchPauseMs 0). The staged
# installation's own store is left as it is. Build first:
# scripts/run-system.sh. Everything it starts it stops again. Arguments go to
# the program (bench_isam_lookups --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bench="$PWD/build/bench/bench_isam_lookups"
[[ -x "$bench" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }
source bench/lib/installation.sh
bench_start_mariadb

bench_private_installation
store="$data/ISAM.db"
"$bench" --store "$store" --fill

port=$((30000 + RANDOM % 10000))
bench_start_dsqmx isam "$port" 0
"$bench" --store "$store" --port "$port" "$@"
