# Sourced by the benchmark scripts: a private MariaDB server and DsQMX
# programs of the staged installation (build/stage/Bin) in a folder of their
# own, all stopped and removed again when the script ends. Each DsQMX keeps
# the office database on this machine, as an office's server does, with its
# user-file folder in its own folder, and logs users in against the central
# registry on the same private server. The caller is in the repository's root.
#   bench_start_mariadb          sets root_password, local_password and central_password
#   bench_private_installation   DsQMX from a copy of the staged installation in the
#                                work folder, with its own empty Data/ (sets bin and data)
#   bench_start_dsqmx NAME PORT PAUSE [SETTING=VALUE ...]   further [Server] settings;
#                                sets dsqmx_pid
#   bench_create_office NAME PORT   the office database dataqmb, through DsQMX NAME
#   bench_add_users NAME COUNT   office 1001 with the users user01, user02, ... in the
#                                registry and the directory; sets user_password, theirs
#   bench_office_server PROGRAM NAME [USERS]   the benchmark program build/bench/PROGRAM
#                                (sets bench), MariaDB, an unpaced DsQMX NAME on a free
#                                port with the office database and USERS users (sets port)
#   bench_run NAME ARGS...       $bench with the settings of DsQMX NAME and the local
#                                account's password in QMX_BENCH_MYSQL_PASSWORD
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

bench_secret() { head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 10; }

bench_start_mariadb() {
  scripts/mariadb-private.sh start "$work/mariadb" >/dev/null
  root_password=$(cat "$work/mariadb/server.env.password")
  local_password=$(bench_secret)
  central_password=$(bench_secret)
  # Root's password goes in through a file descriptor, not the command line.
  mariadb --defaults-file=<(printf '[client]\npassword=%s\n' "$root_password") \
    --socket="$work/mariadb/mysqld.sock" -uroot <<SQL
CREATE DATABASE test;
CREATE USER 'ovrkq'@'localhost' IDENTIFIED BY '$central_password';
GRANT ALL PRIVILEGES ON test.* TO 'ovrkq'@'localhost';
SQL
}

# DsQMX finds Data/ and Temp/ beside its own folder: a copy of its own keeps
# what a benchmark puts there out of the staged installation.
bench_private_installation() {
  local root="$work/installation"
  mkdir -p "$root/Bin" "$root/Data" "$root/Temp" "$root/Set"
  ln "$bin/DsQMX" "$root/Bin/DsQMX" 2>/dev/null || cp "$bin/DsQMX" "$root/Bin/DsQMX"
  bin="$root/Bin"
  data="$root/Data"
}

# Every client of a benchmark comes from loopback, so one address may hold
# as many connections as the whole port, as an office of many machines would.
bench_start_dsqmx() {  # name port pause [setting=value ...]
  mkdir -p "$work/$1/rt"
  {
    cat <<INI
[QMB]
LocalDB=-1
[Common]
DsPort=$2
[Server]
MySqlHost=localhost
MySqlSocket=$work/mariadb/mysqld.sock
MySqlDataDir=$work/mariadb/data
UserFileFolder=$work/$1/UserFile
LocalUser=opQMB
LocalPassword=$local_password
CentralHost=localhost
CentralSocket=$work/mariadb/mysqld.sock
CentralUser=ovrkq
CentralPassword=$central_password
DispatchPauseMs=$3
MaxConnectionsPerAddress=1024
INI
    printf '%s\n' "${@:4}"
  } >"$work/$1/registry.ini"
  chmod 600 "$work/$1/registry.ini"
  TARVO_REGISTRY="$work/$1/registry.ini" TARVO_RUN_DIR="$work/$1/rt" "$bin/DsQMX" 2>/dev/null &
  dsqmx_pid=$!
  pids+=("$dsqmx_pid")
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

bench_add_users() {  # name count
  user_password=$(bench_secret)
  local i
  bench_secret | bench_admin "$1" office add 1001 aduser_id=admin LocalDB=Y \
    firm_name="벤치 법률사무소"
  for i in $(seq -f '%02g' 1 "$2"); do
    echo "$user_password" | bench_admin "$1" user add 1001 "user$i" nickname="별명$i" \
      userName="홍길동$i" mobile="010-1234-00$i" email="user$i@office.kr"
  done
}

bench_admin() {  # name command...: qmx-admin with the settings of DsQMX NAME
  local name=$1
  shift
  TARVO_REGISTRY="$work/$name/registry.ini" "$bin/qmx-admin" "$@" >/dev/null
}

bench_office_server() {  # program name [users]
  bench="$PWD/build/bench/$1"
  [[ -x "$bench" ]] || { echo "build first: scripts/run-system.sh" >&2; exit 1; }
  bench_start_mariadb
  port=$((30000 + RANDOM % 10000))
  bench_start_dsqmx "$2" "$port" 0
  bench_create_office "$2" "$port"
  if [[ -n "${3:-}" ]]; then bench_add_users "$2" "$3"; fi
}

bench_run() {  # name args...
  local name=$1
  shift
  TARVO_REGISTRY="$work/$name/registry.ini" QMX_BENCH_MYSQL_PASSWORD="$local_password" \
    "$bench" "$@"
}
