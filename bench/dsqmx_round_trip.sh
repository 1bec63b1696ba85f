#!/usr/bin/env bash
# One run of the round-trip benchmark against two DsQMX of the staged
# installation side by side, one with the dispatcher's pause of the design
# (DispatchPauseMs 25) and one without (0), over an office database with 20
# users on a private MariaDB server. Build first: scripts/run-system.sh
# (or cmake/ninja of build/). Everything it starts it stops again.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
bin="$repo/build/stage/Bin"
bench="$repo/build/bench/bench_dsqmx_round_trip"
[[ -x "$bin/DsQMX" && -x "$bench" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }

work=$(mktemp -d /tmp/qmx-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  scripts/mariadb-private.sh stop "$work/mariadb" >/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

scripts/mariadb-private.sh start "$work/mariadb" >/dev/null
root_password=$(cat "$work/mariadb/server.env.password")
local_password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 10)

start_dsqmx() {  # name port pause
  mkdir -p "$work/$1/rt"
  cat >"$work/$1/registry.ini" <<INI
[Common]
DsPort=$2
[Server]
MySqlHost=localhost
MySqlSocket=$work/mariadb/mysqld.sock
LocalUser=opQMB
LocalPassword=$local_password
DispatchPauseMs=$3
INI
  chmod 600 "$work/$1/registry.ini"
  TARVO_REGISTRY="$work/$1/registry.ini" TARVO_RUN_DIR="$work/$1/rt" "$bin/DsQMX" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$2") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "DsQMX on port $2 did not start" >&2
  exit 1
}

port_paced=$((30000 + RANDOM % 10000))
port_unpaced=$((port_paced + 1))
start_dsqmx paced "$port_paced" 25
start_dsqmx unpaced "$port_unpaced" 0

printf 'Password=%s\n' "$root_password" | TARVO_REGISTRY="$work/paced/registry.ini" \
  "$bin/qmxc" --port "$port_paced" --timeout 120 --fields-stdin DBCreate LocalCreate '$mySQL$=root' \
  cust_code=1 | grep -qx 'status: makeDataBase'
for i in $(seq 1 20); do
  printf "insert into dataqmb.tbl_user (userId, nickname, userName, mobile, email) values ('user%02d', '%s', '%s', '010-1234-%04d', 'user%02d@office.kr');\n" \
    "$i" "$(printf '별명%d' "$i" | iconv -f UTF-8 -t CP949)" "$(printf '홍길동%d' "$i" | iconv -f UTF-8 -t CP949)" "$i" "$i"
done | mariadb --no-defaults --socket="$work/mariadb/mysqld.sock" -uroot -p"$root_password" \
  --default-character-set=euckr

for run in "paced 25 $port_paced" "unpaced 0 $port_unpaced"; do
  read -r name pause port <<<"$run"
  echo
  echo "=== DispatchPauseMs $pause ==="
  TARVO_REGISTRY="$work/$name/registry.ini" QMX_BENCH_MYSQL_PASSWORD="$local_password" \
    "$bench" --port "$port" "$@"
done
