# Sourced by the benchmark scripts: a private MariaDB server and DsQMX
# programs of the staged installation (build/stage/Bin) in a folder of their
# own, all stopped and removed again when the script ends. The caller is in
# the repository's root.
#   bench_start_mariadb          sets root_password and local_password
#   bench_start_dsqmx NAME PORT PAUSE [SETTING=VALUE ...]   further [Server] settings
#   bench_create_office NAME PORT   the office database dataqmb, through DsQMX NAME
bin="$PWD/build/stage/Bin"
[[ -x "$bin/DsQMX" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }

work=$(mktemp -d /tmp/qmx-bench.XXXXXX)
pids=()
bench_cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  scripts/mariadb-private.sh stop "$work/mariadb" >/dev/null || true
  rm -rf "$work"
}
trap bench_cleanup EXIT

bench_start_mariadb() {
  scripts/mariadb-private.sh start "$work/mariadb" >/dev/null
  root_password=$(cat "$work/mariadb/server.env.password")
  local_password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 10)
}

bench_start_dsqmx() {  # name port pause [setting=value ...]
  mkdir -p "$work/$1/rt"
  {
    cat <<INI
[Common]
DsPort=$2
[Server]
MySqlHost=localhost
MySqlSocket=$work/mariadb/mysqld.sock
LocalUser=opQMB
LocalPassword=${local_password:-}
DispatchPauseMs=$3
INI
    printf '%s\n' "${@:4}"
  } >"$work/$1/registry.ini"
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

bench_create_office() {  # name port
  printf 'Password=%s\n' "$root_password" | TARVO_REGISTRY="$work/$1/registry.ini" \
    "$bin/qmxc" --port "$2" --timeout 120 --fields-stdin DBCreate LocalCreate '$mySQL$=root' \
    cust_code=1 | grep -qx 'status: makeDataBase'
}
