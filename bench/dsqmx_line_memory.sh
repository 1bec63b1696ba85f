#!/usr/bin/env bash
# Resident memory (VmRSS) of one DsQMX of the staged installation before,
# while and after N connections (default 24) each send 16 MiB of a request
# line in pieces with the continuation mark and never finish it. Further
# arguments are [Server] settings, e.g. LineMemoryMB=4096 to let every line
# be held. Build first: scripts/run-system.sh (or cmake/ninja of build/).
set -euo pipefail
cd "$(dirname "$0")/.."
connections=${1:-24}
shift $(($# > 0 ? 1 : 0))
source bench/lib/installation.sh
bench_start_mariadb

port=$((30000 + RANDOM % 10000))
bench_start_dsqmx probe "$port" 0 "$@"
pid=$dsqmx_pid
rss() {  # label
  awk -v label="$1" '/^VmRSS/ { printf "%-28s %5.0f MiB\n", label, $2 / 1024 }' "/proc/$pid/status"
}

# 2,499 pieces of 6,711 bytes, each ending with the mark: no end of the line.
{ head -c 6711 /dev/zero | tr '\0' p; printf '\a\r\n'; } >"$work/piece"
for _ in $(seq 1 2499); do cat "$work/piece"; done >"$work/line"
sed -i '1s/^p/?/' "$work/line"

rss "at start"
fds=()
for _ in $(seq 1 "$connections"); do
  exec {fd}<>"/dev/tcp/127.0.0.1/$port"
  fds+=("$fd")
  cat "$work/line" >&"$fd" 2>/dev/null || true  # a refused line ends its connection
done
sleep 2
rss "with $connections unfinished lines"
for fd in "${fds[@]}"; do exec {fd}>&-; done
sleep 3
rss "after they closed"
