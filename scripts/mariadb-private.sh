#!/usr/bin/env bash
# A private MariaDB server for tests and for a demo run: its own data folder,
# a free loopback port, the Korean code page as server character set, table
# names folded to lower case as on the office's Windows server, and a root
# password of its own.
#
#   mariadb-private.sh start DIR   start (creating DIR/data on first use), then
#                                  write DIR/server.env (host, port, socket, root password)
#   mariadb-private.sh stop DIR    stop the server started in DIR
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
action=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
data="$dir/data"
socket="$dir/mysqld.sock"
pidfile="$dir/mysqld.pid"
envfile="$dir/server.env"
log="$dir/mysqld.log"

server_binary() {
  for candidate in mariadbd mysqld /usr/sbin/mariadbd /usr/sbin/mysqld; do
    command -v "$candidate" >/dev/null 2>&1 && { command -v "$candidate"; return; }
  done
  echo "mariadb-private: no MariaDB server installed (scripts/install-deps.sh installs it)" >&2
  exit 1
}

running() { [[ -f "$pidfile" ]] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }

stop_server() {
  running || { rm -f "$pidfile"; return 0; }
  local pid
  pid=$(cat "$pidfile")
  kill "$pid"
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$pidfile"; return 0; }
    sleep 0.1
  done
  echo "mariadb-private: server $pid did not stop in 30 s; killing it" >&2
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$pidfile"
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start_server() {
  if running; then
    echo "mariadb-private: already running in $dir"
    return 0
  fi
  local binary user_args=()
  binary=$(server_binary)
  [[ $(id -u) -eq 0 ]] && user_args=(--user=root)

  if [[ ! -d "$data/mysql" ]]; then
    rm -rf "$data"
    mariadb-install-db --no-defaults --datadir="$data" "${user_args[@]}" \
      --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >"$dir/install.log" 2>&1 \
      || { cat "$dir/install.log" >&2; exit 1; }
  fi

  local attempt port
  for attempt in $(seq 1 20); do
    port=$((20000 + RANDOM % 20000))
    port_in_use "$port" && continue
    rm -f "$log"
    "$binary" --no-defaults --datadir="$data" --socket="$socket" --pid-file="$pidfile" \
      --port="$port" --bind-address=127.0.0.1 "${user_args[@]}" \
      --character-set-server=euckr --collation-server=euckr_korean_ci \
      --lower-case-table-names=1 --skip-name-resolve --log-error="$log" \
      --innodb-buffer-pool-size=128M --max-connections=500 >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 1 300); do
      if ! kill -0 "$pid" 2>/dev/null; then break; fi
      # ping answers "alive" even when the account is refused, which is all we ask here
      if mariadb-admin --no-defaults --socket="$socket" ping >/dev/null 2>&1; then
        echo "$pid" >"$pidfile"
        set_root_password
        write_env "$port"
        echo "mariadb-private: running on 127.0.0.1:$port (data in $data)"
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    grep -q "Address already in use\|Can't start server: Bind" "$log" 2>/dev/null && continue
    echo "mariadb-private: server did not start (attempt $attempt); its log:" >&2
    cat "$log" >&2 || true
    exit 1
  done
  echo "mariadb-private: no free loopback port found" >&2
  exit 1
}

# The root password is made once per data folder and kept beside it (mode 0600).
set_root_password() {
  if [[ ! -f "$envfile.password" ]]; then
    umask 077
    head -c 18 /dev/urandom | base64 | tr -d '+/=' >"$envfile.password"
    local password
    password=$(cat "$envfile.password")
    mariadb --no-defaults --socket="$socket" -uroot <<SQL
ALTER USER 'root'@'localhost' IDENTIFIED BY '$password';
CREATE OR REPLACE USER 'root'@'127.0.0.1' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
DELETE FROM mysql.global_priv WHERE User = 'root' AND Host NOT IN ('localhost', '127.0.0.1');
FLUSH PRIVILEGES;
SQL
  fi
}

write_env() {
  umask 077
  cat >"$envfile" <<ENV
MYSQL_HOST=127.0.0.1
MYSQL_PORT=$1
MYSQL_SOCKET=$socket
MYSQL_ROOT_PASSWORD=$(cat "$envfile.password")
ENV
}

case "$action" in
  start) start_server ;;
  stop) stop_server ;;
  *) usage ;;
esac
