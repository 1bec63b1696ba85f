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

# DsQMX finds Data/ beside its own folder; a copy of its own keeps the
# benchmark's rows out of the staged store.
mkdir -p "$work/isam/Bin" "$work/isam/Data" "$work/isam/Temp" "$work/isam/Set"
ln "$bin/DsQMX" "$work/isam/Bin/DsQMX" 2>/dev/null || cp "$bin/DsQMX" "$work/isam/Bin/DsQMX"
bin="$work/isam/Bin"
store="$work/isam/Data/ISAM.db"
"$bench" --store "$store" --fill

port=$((30000 + RANDOM % 10000))
bench_start_dsqmx isam "$port" 0
"$bench" --store "$store" --port "$port" "$@"
