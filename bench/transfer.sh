#!/usr/bin/env bash
# One run of the data transfer benchmark: a private MariaDB server, one
# DsQMX of the staged installation without the dispatcher's pause
# (DispatchPauseMs 0) and its office database dataqmb, into which the
# benchmark program transfers a generated source of many cases. Build first:
# scripts/run-system.sh. Everything it starts it stops again. Arguments go to
# the program (bench_transfer --help).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/installation.sh
bench_office_server bench_transfer transfer
bench_run transfer --port "$port" "$@"
