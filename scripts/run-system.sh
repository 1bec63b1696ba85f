#!/usr/bin/env bash
# Installs what is missing, builds an optimised tree, stages the installation
# under build/stage/ and runs the database server DsQMX against a MariaDB
# server, creating the office database on first start. DsQMX starts the
# message server SvQMX, which reaches a stand-in for the maker's web site
# (qmx-site) started here. Ctrl-C stops everything this script started. With the private server it
# also makes the central registry there (database "test", account of the
# settings) and a demo office 1001 with two users (see the README).
#
# Everything the run keeps lives in run/ beside this repository:
#   run/registry.ini   the settings file (TARVO_REGISTRY), mode 0600
#   run/rt/            the run folder (TARVO_RUN_DIR)
#   run/site/          the stand-in site's update files, publications and log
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

new_secret() { head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 10; }

# Adds `name=value` to [Server] when the settings file has no such name yet.
add_server_setting() {
  [[ -n "$(setting Server "$1")" ]] && return 0
  awk -v line="$1=$2" '{ print } tolower($0) == "[server]" { print line }' "$TARVO_REGISTRY" \
    >"$TARVO_REGISTRY.new"
  mv "$TARVO_REGISTRY.new" "$TARVO_REGISTRY"
}

# A settings file of our own on first start: the private server, a local
# account password made here, the office database kept on this machine.
if [[ ! -f "$TARVO_REGISTRY" ]]; then
  umask 077
  local_password=$(new_secret)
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
DispatchPauseMs=0
INI
  echo "Wrote the settings file $TARVO_REGISTRY"
fi

# A second run must neither take another program's port for its own DsQMX
# nor stop the servers of the first run when it ends.
port=$(setting Common DsPort)
port=${port:-6719}
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "Port $port is taken (is another DsQMX running?)" >&2
  exit 1
fi

started_mariadb=0
mysql_socket=$(setting Server MySqlSocket)
if [[ "$mysql_socket" == "$run/mariadb/"* ]]; then
  scripts/mariadb-private.sh start "$run/mariadb"
  started_mariadb=1
  root_password=$(cat "$run/mariadb/server.env.password")
  # The central registry lives on the private server too (settings files of
  # earlier runs get these values added once).
  umask 077
  add_server_setting CentralHost localhost
  add_server_setting CentralSocket "$mysql_socket"
  add_server_setting CentralUser ovrkq
  add_server_setting CentralPassword "$(new_secret)"
  add_server_setting CustomerKey "$((RANDOM % 65535 + 1))"
  add_server_setting MakerSite http://127.0.0.1:6780
  add_server_setting BrowserPage /
  central_user=$(setting Server CentralUser)
  central_password=$(setting Server CentralPassword)
  # Root's password goes in through a file descriptor, not the command line.
  mariadb --defaults-extra-file=<(printf '[client]\npassword=%s\n' "$root_password") \
    --socket="$mysql_socket" -uroot <<SQL
CREATE DATABASE IF NOT EXISTS test;
CREATE USER IF NOT EXISTS '$central_user'@'localhost' IDENTIFIED BY '$central_password';
GRANT ALL PRIVILEGES ON test.* TO '$central_user'@'localhost';
SQL
else
  echo "Using the MySQL server that $TARVO_REGISTRY names."
  read -r -s -p "Password of its root account (to create the office database if needed): " root_password
  echo
fi

# The stand-in for the maker's web site, when the settings name it: SvQMX
# checks the site, publishes the server's addresses there and compares the
# update list it offers with the installed one (both the staged programs).
site_pid=""
maker_site=$(setting Server MakerSite)
if [[ "$maker_site" =~ ^http://127\.0\.0\.1:([0-9]+)$ ]]; then
  mkdir -p "$run/site/Execute"
  chmod 700 "$run/site"
  if [[ ! -f "$repo/build/stage/Data/QMX.SV" ]]; then
    for program in DsQMX SvQMX UpSvQMX; do
      printf '1|Bin|%s|1.0|%s|\n' "$program" "$(stat -c %s "$bin/$program")"
    done | "$bin/qmx-uplist" write "$repo/build/stage/Data/QMX.SV"
  fi
  # The maker's signing key of this stand-in: the installation trusts it, and
  # a release is published by signing the site's folder with it (README).
  if [[ ! -f "$run/site/release.key" ]]; then
    public_key=$("$bin/qmx-release" keygen "$run/site/release.key")
    sed -i '/^UpdatePublicKey=/d' "$TARVO_REGISTRY"
    umask 077
    add_server_setting UpdatePublicKey "$public_key"
  fi
  [[ -f "$run/site/Execute/QMX.SV" ]] || cp "$repo/build/stage/Data/QMX.SV" "$run/site/Execute/QMX.SV"
  if [[ ! -f "$run/site/Execute/QMX.SV.manifest" ]]; then
    "$bin/qmx-release" sign "$run/site/Execute" "$run/site/release.key"
  fi
  "$bin/qmx-site" --port "${BASH_REMATCH[1]}" --record "$run/site/publications" \
    --execute "$run/site/Execute" --ipget 127.0.0.1 2>>"$run/site/site.log" &
  site_pid=$!
fi

svqmx_pid() {  # the SvQMX whose window is in our run folder
  local socket pid
  for socket in "$TARVO_RUN_DIR"/win-*.sock; do
    pid=${socket##*/win-}
    pid=${pid%.sock}
    [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == */SvQMX ]] && echo "$pid" && return 0
  done
  return 1
}
# This installation's running programs, one "pid name" a line. DsQMX is not
# always the one we started: the restart command and updates start a new one
# (and a replaced program shows as "... (deleted)").
running_programs() {
  local exe path name
  for exe in /proc/[0-9]*/exe; do
    path=$(readlink "$exe" 2>/dev/null) || continue
    name=${path#"$bin"/}
    name=${name% (deleted)}
    case "$name" in
      DsQMX | SvQMX | UpSvQMX) exe=${exe#/proc/} && echo "${exe%/exe} $name" ;;
    esac
  done
}
# SvQMX's end runs its shutdown: it tells the clients, waits for them to
# leave, and then tells DsQMX to end.
stop_servers() {
  local pid
  if pid=$(svqmx_pid); then
    kill -TERM "$pid" 2>/dev/null || true
  else
    for pid in $(running_programs | awk '$2 == "DsQMX" { print $1 }'); do
      kill -TERM "$pid" 2>/dev/null || true
    done
  fi
  for _ in $(seq 1 900); do
    running_programs | grep -q ' \(DsQMX\|SvQMX\)$' || return 0
    sleep 0.1
  done
}
start_servers() {
  "$bin/DsQMX" &
  dsqmx_pid=$!
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    kill -0 "$dsqmx_pid" 2>/dev/null || { echo "DsQMX ended at start" >&2; exit 1; }
    sleep 0.1
  done
}
stop_all() {
  trap - INT TERM EXIT
  stop_servers
  if [[ -n "$site_pid" ]]; then kill -TERM "$site_pid" 2>/dev/null || true; fi
  if [[ $started_mariadb -eq 1 ]]; then scripts/mariadb-private.sh stop "$run/mariadb"; fi
  echo "Stopped."
}
trap stop_all INT TERM EXIT

start_servers

# The office database: created once, through DsQMX itself, as the desktop
# client's set-up does. Its local account answering the user list means it is
# there; otherwise root creates it, the password going in on standard input.
created=0
if ! "$bin/qmxc" --port "$port" DBUse getAllUserMdb | grep -qx 'status: getAllUserMdb'; then
  echo "Creating the office database dataqmb ..."
  printf 'Password=%s\n' "$root_password" \
    | "$bin/qmxc" --port "$port" --fields-stdin DBCreate LocalCreate '$mySQL$=root' cust_code=1
  created=1
fi

# The demo office: made once, by the administration tool as an administrator
# would; the passwords are the demo's published ones (README).
if [[ $started_mariadb -eq 1 ]] && ! "$bin/qmx-admin" office list | cut -f1 | grep -qx 1001; then
  echo "Creating the demo office 1001 with the users kim and lee ..."
  echo admin1234 | "$bin/qmx-admin" office add 1001 aduser_id=admin LocalDB=Y \
    firm_name="한빛 법률사무소" firm_owner="김민준" firm_phone=02-555-0100 \
    firm_addr_1="서울특별시 서초구 서초대로 100" real_Ip=127.0.0.1
  echo kim1234 | "$bin/qmx-admin" user add 1001 kim nickname="김변" userName="김민준" \
    postion="변호사" mobile=010-1234-5678 phone=02-555-0101 level=1 db_del=Y
  echo lee1234 | "$bin/qmx-admin" user add 1001 lee nickname="이실장" userName="이서연" \
    postion="사무장" mobile=010-2345-6789 phone=02-555-0102 level=2
  "$bin/qmx-admin" installation 1001
  created=1
fi

# SvQMX loads the office's directory when it starts: after the office was
# made, start both servers once more, as the administrator would.
wait_for_svqmx() {  # word: waits until `qmxctl status` shows it
  for _ in $(seq 1 300); do
    "$bin/qmxctl" status 2>/dev/null | grep -q "$1" && return 0
    sleep 0.1
  done
  echo "SvQMX did not reach $1; its notices are above" >&2
  return 1
}
if [[ $created -eq 1 ]]; then
  wait_for_svqmx 'WindowState=\(Start\|UpdateUse\|Stop\)' || true
  stop_servers
  start_servers
fi
wait_for_svqmx 'WindowState=\(Start\|UpdateUse\)' || true

cat <<TXT

DsQMX is running on port $port (process $dsqmx_pid) and SvQMX on port $(setting Common SvPort | grep . || echo 6711);
settings in $TARVO_REGISTRY. From another terminal, with the same settings file
and run folder, log in as the demo user kim (password kim1234), see the
office's other user, chat on the message port and ask SvQMX how it stands:
  export TARVO_REGISTRY=$TARVO_REGISTRY TARVO_RUN_DIR=$TARVO_RUN_DIR
  echo user_pw=kim1234 | $bin/qmxc --fields-stdin DBUse LogIn user_id=kim Host=WAN
  $bin/qmxc DBUse getAllUserMdb
  $bin/qmx-chat kim --say "안녕하세요"
  $bin/qmxctl status
Offices and users: $bin/qmx-admin --help
Ctrl-C stops SvQMX, DsQMX, the stand-in site and the private MariaDB server.
TXT
# Until the servers end (close): a restart or an update replaces them, and
# some program of the installation runs all the while.
while [[ -n "$(running_programs)" ]]; do sleep 1; done
