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
source bench/lib/installation.sh
bench_office_server bench_calendar_register unpaced 5
bench_run unpaced --port "$port" "$@"
