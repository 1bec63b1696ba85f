#!/usr/bin/env bash
# One run of the JudgDataChange benchmark: a private MariaDB server, one
# DsQMX of the staged installation without the dispatcher's pause
# (DispatchPauseMs 0), an office database filled with many cases and their
# hearings by the benchmark program, which also counts the CPU time of DsQMX
# and of the MariaDB server. Build first: scripts/run-system.sh. Everything it
# starts it stops again. Arguments go to the program
# (bench_judg_data_change --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bench="$PWD/build/bench/bench_judg_data_change"
[[ -x "$bench" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }
source bench/lib/installation.sh
bench_start_mariadb

port=$((30000 + RANDOM % 10000))
bench_start_dsqmx unpaced "$port" 0
bench_create_office unpaced "$port"
TARVO_REGISTRY="$work/unpaced/registry.ini" QMX_BENCH_MYSQL_PASSWORD="$local_password" \
  "$bench" --port "$port" --cpu-pid "$dsqmx_pid" --cpu-pid "$(cat "$work/mariadb/mysqld.pid")" "$@"
