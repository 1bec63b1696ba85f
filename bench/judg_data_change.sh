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
source bench/lib/installation.sh
bench_office_server bench_judg_data_change unpaced
bench_run unpaced \
  --port "$port" --cpu-pid "$dsqmx_pid" --cpu-pid "$(cat "$work/mariadb/mysqld.pid")" "$@"
