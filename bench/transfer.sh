#!/usr/bin/env bash
# One run of the data transfer benchmark: a private MariaDB server, one
# DsQMX of the staged installation without the dispatcher's pause
# (DispatchPauseMs 0) and its office database dataqmb, into which the
# benchmark program transfers a generated source of many cases. Build first:
# scripts/run-system.sh. Everything it starts it stops again. Arguments go to
# the program (bench_transfer --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bench="$PWD/build/bench/bench_transfer"
[[ -x "$bench" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }
source bench/lib/installation.sh
bench_start_mariadb

port=$((30000 + RANDOM % 10000))
bench_start_dsqmx transfer "$port" 0
bench_create_office transfer "$port"
TARVO_REGISTRY="$work/transfer/registry.ini" QMX_BENCH_MYSQL_PASSWORD="$local_password" \
  "$bench" --port "$port" "$@"
