#!/usr/bin/env bash
# Installs what is missing, builds an optimised tree, stages the installation
# under build/stage/ and runs the database server DsQMX in the foreground
# against a MariaDB server, creating the office database on first start.
# Ctrl-C stops everything this script started.
#
# Everything the run keeps lives in run/ beside this repository:
#   run/registry.ini   the settings file (TARVO_REGISTRY), mode 0600
#   run/rt/            the run folder (TARVO_RUN_DIR)
#   run/mariadb/       the private MariaDB server, unless the settings file
#                      names another server ([Server] MySqlHost other than localhost
#                      or a MySqlSocket outside run/)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQMX_BUILD_TESTS=OFF >/dev/null
ninja -C build
bin="$repo/build/stage/Bin"

run="$repo/run"
mkdir -p "$run/rt"
chmod 700 "$run" "$run/rt"
export TARVO_REGISTRY="$run/registry.ini"
export TARVO_RUN_DIR="$run/rt"

setting() {  # section name: the value in the settings file, empty when absent
  [[ -f "$TARVO_REGISTRY" ]] || return 0
  awk -F= -v section="[$1]" -v name="$2" '
    /^\[/ { inside = (tolower($0) == tolower(section)); next }
    inside && tolower($1) == tolower(name) { sub(/^[^=]*=/, ""); print; exit }' "$TARVO_REGISTRY"
}

# A settings file of our own on first start: the private server, a local
# account password made here, the office database kept on this machine.
if [[ ! -f "$TARVO_REGISTRY" ]]; then
  umask 077
  local_password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 10)
  cat >"$TARVO_REGISTRY" <<INI
[QMB]
LocalDB=-1

[Common]
DsPort=6719

[Server]
MySqlHost=localhost
MySqlSocket=$run/mariadb/mysqld.sock
MySqlProcess=mariadbd,mysqld
MySqlDataDir=$run/mariadb/data
LocalUser=opQMB
LocalPassword=$local_password
DispatchPauseMs=25
INI
  echo "Wrote the settings file $TARVO_REGISTRY"
fi

started_mariadb=0
mysql_socket=$(setting Server MySqlSocket)
if [[ "$mysql_socket" == "$run/mariadb/"* ]]; then
  scripts/mariadb-private.sh start "$run/mariadb"
  started_mariadb=1
  root_password=$(cat "$run/mariadb/server.env.password")
else
  echo "Using the MySQL server that $TARVO_REGISTRY names."
  read -r -s -p "Password of its root account (to create the office database if needed): " root_password
  echo
fi

dsqmx_pid=""
stop_all() {
  trap - INT TERM EXIT
  if [[ -n "$dsqmx_pid" ]] && kill -0 "$dsqmx_pid" 2>/dev/null; then
    kill -TERM "$dsqmx_pid" 2>/dev/null || true
    wait "$dsqmx_pid" 2>/dev/null || true
  fi
  if [[ $started_mariadb -eq 1 ]]; then scripts/mariadb-private.sh stop "$run/mariadb"; fi
  echo "Stopped."
}
trap stop_all INT TERM EXIT

port=$(setting Common DsPort)
port=${port:-6719}
"$bin/DsQMX" &
dsqmx_pid=$!
for _ in $(seq 1 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$dsqmx_pid" 2>/dev/null || { echo "DsQMX ended at start" >&2; exit 1; }
  sleep 0.1
done

# The office database: created once, through DsQMX itself, as the desktop
# client's set-up does. Its local account answering the user list means it is
# there; otherwise root creates it, the password going in on standard input.
if ! "$bin/qmxc" --port "$port" DBUse getAllUserMdb | grep -qx 'status: getAllUserMdb'; then
  echo "Creating the office database dataqmb ..."
  printf 'Password=%s\n' "$root_password" \
    | "$bin/qmxc" --port "$port" --fields-stdin DBCreate LocalCreate '$mySQL$=root' cust_code=1
fi

cat <<TXT

DsQMX is running on port $port (process $dsqmx_pid), settings in $TARVO_REGISTRY.
Talk to it from another terminal with the same settings file:
  TARVO_REGISTRY=$TARVO_REGISTRY $bin/qmxc DBUse getAllUserMdb
Ctrl-C stops DsQMX and the private MariaDB server.
TXT
wait "$dsqmx_pid"
