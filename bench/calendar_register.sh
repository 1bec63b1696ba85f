#!/usr/bin/env bash
# One run of the calendar and register-list benchmark: a private MariaDB
# server, one DsQMX of the staged installation without the dispatcher's pause
# (DispatchPauseMs 0), an office database with 5 users among whom the
# benchmark program fans out its hearings, deadlines, progress entries and
# appointments, and a register whose entries link hearings. Build first:
# scripts/run-system.sh. Everything it starts it stops again. Arguments go to
# the program (bench_calendar_register --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bench="$PWD/build/bench/bench_calendar_register"
[[ -x "$bench" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }
source bench/lib/installation.sh
bench_start_mariadb

port=$((30000 + RANDOM % 10000))
bench_start_dsqmx unpaced "$port" 0
bench_create_office unpaced "$port"
bench_add_users unpaced 5
TARVO_REGISTRY="$work/unpaced/registry.ini" QMX_BENCH_MYSQL_PASSWORD="$local_password" \
  "$bench" --port "$port" "$@"
