#!/usr/bin/env bash
# One run of the round-trip benchmark against two DsQMX of the staged
# installation side by side, one with the dispatcher's pause of the design
# (DispatchPauseMs 25) and one without (0), over an office database with 20
# users on a private MariaDB server. Build first: scripts/run-system.sh
# (or cmake/ninja of build/). Everything it starts it stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
bench="$PWD/build/bench/bench_dsqmx_round_trip"
[[ -x "$bench" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }
source bench/lib/installation.sh
bench_start_mariadb

port_paced=$((30000 + RANDOM % 10000))
port_unpaced=$((port_paced + 1))
bench_start_dsqmx paced "$port_paced" 25
bench_start_dsqmx unpaced "$port_unpaced" 0

bench_create_office paced "$port_paced"
bench_add_users paced 20

for run in "paced 25 $port_paced" "unpaced 0 $port_unpaced"; do
  read -r name pause port <<<"$run"
  echo
  echo "=== DispatchPauseMs $pause ==="
  TARVO_REGISTRY="$work/$name/registry.ini" QMX_BENCH_MYSQL_PASSWORD="$local_password" \
    "$bench" --port "$port" "$@"
done
