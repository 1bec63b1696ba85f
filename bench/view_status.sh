#!/usr/bin/env bash
# One run of the view-status benchmark: a private MariaDB server, one DsQMX of
# the staged installation without the dispatcher's pause (DispatchPauseMs 0),
# an office database with 50 users whose hearings, deadlines and progress
# entries the benchmark program fans out. Build first: scripts/run-system.sh.
# Everything it starts it stops again. Arguments go to the program
# (bench_view_status --help).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/installation.sh
bench_office_server bench_view_status unpaced 50
bench_run unpaced --port "$port" "$@"
