#!/usr/bin/env bash
# One soak run: a private MariaDB server, one DsQMX of the staged installation
# without the dispatcher's pause (DispatchPauseMs 0), an office database with
# 20 users in the central registry and a few hundred cases, then bench_soak
# against it, watching that DsQMX. Build first: scripts/run-system.sh.
# Everything it starts it stops again. Arguments go to the program
# (bench_soak --help), e.g. --seconds 20 for a quick check; its exit status
# is the script's.
set -euo pipefail
cd "$(dirname "$0")/.."
bench="$PWD/build/bench/bench_soak"
[[ -x "$bench" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }
source bench/lib/installation.sh
bench_start_mariadb

port=$((30000 + RANDOM % 10000))
bench_start_dsqmx soak "$port" 0
bench_create_office soak "$port"
bench_add_users soak 20
TARVO_REGISTRY="$work/soak/registry.ini" QMX_BENCH_MYSQL_PASSWORD="$local_password" \
  QMX_SOAK_USER_PASSWORD="$user_password" "$bench" --port "$port" --pid "$dsqmx_pid" --users 20 "$@"
