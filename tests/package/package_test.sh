#!/usr/bin/env bash
# Builds the package twice (1.0.0 and 1.0.1) from a staged tree and installs,
# upgrades, removes and purges it in a throw-away root with dpkg --root. The
# host's dpkg database, accounts and /etc are never touched; the checks below
# prove it.
#
#   tests/package/package_test.sh STAGE_DIR SOURCE_DIR
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

[[ $# -eq 2 ]] || fail "usage: package_test.sh STAGE_DIR SOURCE_DIR"
stage=$(realpath "$1")
source_dir=$(realpath "$2")
[[ $(id -u) -eq 0 ]] ||
  fail "must run as root: the package's files belong to root and to its own account"
for tool in dpkg dpkg-deb dpkg-shlibdeps systemd-sysusers systemd-analyze; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
started=$SECONDS

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
R="$work/root"

host_status_sum=$(md5sum </var/lib/dpkg/status)
host_had_account=no
grep -q '^tarvo:' /etc/passwd && host_had_account=yes
host_had_settings=no
[[ -e /etc/tarvo ]] && host_had_settings=yes

# expect_mode PATH MODE OWNER: PATH (inside the root) exists with that octal
# mode and owner "uid:gid".
expect_mode() {
  [[ -e "$R$1" ]] || fail "$1 is missing"
  local actual
  actual=$(stat -c '%a %u:%g' "$R$1")
  [[ "$actual" == "$2 $3" ]] || fail "$1 is '$actual', expected '$2 $3'"
}

setting() {  # section name: the value in the root's settings file
  awk -F= -v section="[$1]" -v name="$2" '
    /^\[/ { inside = ($0 == section); next }
    inside && $1 == name { sub(/^[^=]*=/, ""); print; exit }' "$R/etc/tarvo/registry.ini"
}

dpkg_root() {
  dpkg --root="$R" --log="$R/var/log/dpkg.log" --force-script-chrootless --force-depends "$@"
}

# --- the packages -----------------------------------------------------------
# Side by side: dpkg-shlibdeps takes most of each build's time.
builds=()
for version in 1.0.0 1.0.1; do
  "$source_dir/scripts/build-package.sh" --stage "$stage" --fast --out "$work" \
    --version "$version" >/dev/null &
  builds+=($!)
done
for build in "${builds[@]}"; do wait "$build" || fail "building a package"; done
deb1="$work/tarvo-server_1.0.0_amd64.deb"
deb2="$work/tarvo-server_1.0.1_amd64.deb"
[[ -f "$deb1" && -f "$deb2" ]] || fail "the packages were not written"

info=$(dpkg-deb --info "$deb1")
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
for needed in libmariadb3 libsqlite3-0 libsodium23 libcurl4 libc6 mariadb-client libqt6widgets6; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
grep -q '^ Recommends: mariadb-server$' <<<"$info" || fail "no Recommends: mariadb-server"
contents=$(dpkg-deb -c "$deb1")
! grep -q 'qmx-site' <<<"$contents" || fail "qmx-site is in the package"
! grep ' \./opt/tarvo/Data/.' <<<"$contents" | grep -qv ' \./opt/tarvo/Data/trans_comp\.wav$' ||
  fail "files of the office's Data/ are files of the package"
grep -q ' \./usr/share/tarvo/ISAM.db$' <<<"$contents" || fail "the package has no reference store"
echo "ok: packages 1.0.0 and 1.0.1 built; Depends: $depends"

# --- the throw-away root ----------------------------------------------------
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates" "$R/var/lib/dpkg/triggers" \
  "$R/var/log" "$R/etc"
: >"$R/var/lib/dpkg/status"
: >"$R/var/lib/dpkg/available"
echo 'root:x:0:0:root:/root:/bin/sh' >"$R/etc/passwd"
echo 'root:x:0:' >"$R/etc/group"
echo 'root:*:19000:0:99999:7:::' >"$R/etc/shadow"
echo 'root:*::' >"$R/etc/gshadow"
chmod 0640 "$R/etc/shadow" "$R/etc/gshadow"

# --- first installation -----------------------------------------------------
dpkg_root -i "$deb1" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "install"; }
grep -q '"Installing for an office"' "$work/install.log" ||
  fail "the first installation does not point to the README"

account=$(grep '^tarvo:' "$R/etc/passwd") || fail "no account tarvo in the root's passwd"
uid=$(cut -d: -f3 <<<"$account")
gid=$(grep '^tarvo:' "$R/etc/group" | cut -d: -f3) || fail "no group tarvo in the root's group"
[[ $(cut -d: -f4 <<<"$account") == "$gid" ]] || fail "tarvo's primary group is not tarvo"
[[ $(cut -d: -f6 <<<"$account") == /var/lib/tarvo ]] || fail "tarvo's home is not /var/lib/tarvo"
((uid > 0 && uid < 1000)) || fail "tarvo's uid $uid is no system uid"
if [[ $host_had_account == no ]] && grep -q '^tarvo:' /etc/passwd; then
  fail "the host's passwd got an account tarvo"
fi

for program in DsQMX SvQMX UpSvQMX qmxctl qmx-admin qmxc qmx-uplist qmx-isam qmx-chat qmx-release; do
  expect_mode "/opt/tarvo/Bin/$program" 755 0:0
done
[[ ! -e "$R/opt/tarvo/Bin/qmx-site" ]] || fail "qmx-site was installed"
expect_mode /opt/tarvo/Bin 755 "$uid:$gid"
expect_mode /opt/tarvo/Data 755 "$uid:$gid"
expect_mode /opt/tarvo/Temp 700 "$uid:$gid"
expect_mode /opt/tarvo/Set 700 "$uid:$gid"
expect_mode /opt/tarvo/Data/ISAM.db 600 "$uid:$gid"
cmp -s "$R/opt/tarvo/Data/ISAM.db" "$R/usr/share/tarvo/ISAM.db" ||
  fail "the installed reference store is not the package's"
[[ $(head -c 15 "$R/opt/tarvo/Data/ISAM.db") == "SQLite format 3" ]] ||
  fail "the reference store is no SQLite database"
for tool in qmxctl qmx-admin qmxc qmx-uplist qmx-isam qmx-chat qmx-release; do
  target=$(readlink "$R/usr/bin/$tool") || fail "/usr/bin/$tool is no symlink"
  [[ "$target" == "/opt/tarvo/Bin/$tool" && -x "$R$target" ]] ||
    fail "/usr/bin/$tool points to '$target', not to the root's /opt/tarvo/Bin/$tool"
done
for unit in tarvo-dsqmx.service tarvo-backup.service tarvo-backup.timer; do
  expect_mode "/lib/systemd/system/$unit" 644 0:0
  cmp -s "$R/lib/systemd/system/$unit" "$source_dir/packaging/systemd/$unit" ||
    fail "$unit differs from packaging/systemd/$unit"
done
expect_mode /usr/share/doc/tarvo/README.md 644 0:0
expect_mode /usr/share/tarvo/registry.ini 644 0:0
expect_mode /usr/lib/sysusers.d/tarvo.conf 644 0:0
expect_mode /etc/tarvo 700 "$uid:$gid"
expect_mode /etc/tarvo/registry.ini 600 "$uid:$gid"
expect_mode /var/lib/tarvo 700 "$uid:$gid"
expect_mode /var/lib/tarvo/UserFile 700 "$uid:$gid"
expect_mode /var/backups/tarvo 700 "$uid:$gid"
echo "ok: 1.0.0 installed; programs, links, units, folders and account as expected (tarvo = $uid:$gid)"

password=$(setting Server LocalPassword)
[[ "$password" =~ ^[A-Za-z0-9]{24}$ ]] || fail "LocalPassword was not generated"
for name in UserFileFolder BackupFolder LocalUser MySqlSocket; do
  [[ -n "$(setting Server "$name")" ]] || fail "[Server] $name is missing from the settings file"
done
[[ $(setting Common DsPort) == 6719 ]] || fail "[Common] DsPort is not 6719"
! grep -q '@' "$R/etc/tarvo/registry.ini" || fail "a placeholder is left in the settings file"
echo "ok: settings file written with a generated LocalPassword"

# --- the units ---------------------------------------------------------------
# verify needs the standard units (targets, mariadb.service, ...) in the root;
# it reports problems without failing, so any output counts.
mkdir -p "$R/lib/systemd/system"
cp -a -n /lib/systemd/system/. "$R/lib/systemd/system/"
for unit in tarvo-dsqmx.service tarvo-backup.service tarvo-backup.timer; do
  cmp -s "$R/lib/systemd/system/$unit" "$source_dir/packaging/systemd/$unit" ||
    fail "copying the host's units replaced $unit"
  verified=$(systemd-analyze verify --root="$R" "/lib/systemd/system/$unit" 2>&1) ||
    fail "systemd-analyze verify $unit: $verified"
  [[ -z "$verified" ]] || fail "systemd-analyze verify $unit: $verified"
done
echo "ok: systemd-analyze verify found nothing in the three units"

# --- upgrade -------------------------------------------------------------------
sed -i 's/^BackupsKept=.*/BackupsKept=30/' "$R/etc/tarvo/registry.ini"
printf 'office templates\n' >>"$R/opt/tarvo/Data/ISAM.db"
store_sum=$(md5sum <"$R/opt/tarvo/Data/ISAM.db")
dpkg_root -i "$deb2" >"$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log" >&2; fail "upgrade"; }
[[ $(dpkg-query --root="$R" -W -f='${Version} ${Status}' tarvo-server) == "1.0.1 install ok installed" ]] ||
  fail "the root's dpkg status does not hold 1.0.1 installed"
[[ $(setting Server BackupsKept) == 30 ]] || fail "the upgrade lost the administrator's change"
[[ $(setting Server LocalPassword) == "$password" ]] || fail "the upgrade changed LocalPassword"
[[ $(md5sum <"$R/opt/tarvo/Data/ISAM.db") == "$store_sum" ]] ||
  fail "the upgrade replaced the office's reference store"
expect_mode /etc/tarvo/registry.ini 600 "$uid:$gid"
[[ $(grep -c '^tarvo:' "$R/etc/passwd") == 1 ]] || fail "the upgrade made a second account"
echo "ok: upgraded to 1.0.1; settings, password and reference store kept"

# --- remove and purge ---------------------------------------------------------
dpkg_root -r tarvo-server >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "remove"; }
for gone in /opt/tarvo/Bin/DsQMX /opt/tarvo/Bin/qmxctl /usr/bin/qmxctl \
  /lib/systemd/system/tarvo-dsqmx.service /lib/systemd/system/tarvo-backup.timer \
  /usr/share/tarvo/registry.ini /usr/lib/sysusers.d/tarvo.conf; do
  [[ ! -e "$R$gone" && ! -L "$R$gone" ]] || fail "$gone is left after remove"
done
expect_mode /etc/tarvo/registry.ini 600 "$uid:$gid"
[[ -f "$R/opt/tarvo/Data/ISAM.db" ]] || fail "remove deleted the office's reference store"
echo "ok: removed; programs and units gone, settings kept"

mkdir -p "$R/opt/tarvo/Temp/Rollback"
echo upload >"$R/opt/tarvo/Temp/{0}.\$\$\$"
echo file >"$R/var/lib/tarvo/UserFile/case.pdf"
dpkg_root -P tarvo-server >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "purge"; }
[[ ! -e "$R/etc/tarvo" ]] || fail "purge left /etc/tarvo"
[[ ! -e "$R/opt/tarvo/Temp" ]] || fail "purge left /opt/tarvo/Temp"
[[ -f "$R/var/lib/tarvo/UserFile/case.pdf" ]] || fail "purge deleted the office's stored files"
expect_mode /var/backups/tarvo 700 "$uid:$gid"
[[ -f "$R/opt/tarvo/Data/ISAM.db" ]] || fail "purge deleted the office's reference store"
[[ -z "$(dpkg-query --root="$R" -W -f='${Status}' tarvo-server 2>/dev/null)" ]] ||
  fail "the root's dpkg database still knows tarvo-server"
audit=$(dpkg --root="$R" --audit 2>&1) || fail "dpkg --audit: $audit"
[[ -z "$audit" ]] || fail "dpkg --audit: $audit"
echo "ok: purged; settings and Temp gone, /var/lib/tarvo, backups and reference store kept, audit clean"

# --- the host ----------------------------------------------------------------
[[ $(md5sum </var/lib/dpkg/status) == "$host_status_sum" ]] || fail "the host's dpkg status changed"
if [[ $host_had_account == no ]] && grep -q '^tarvo:' /etc/passwd; then
  fail "the host's passwd got an account tarvo"
fi
if [[ $host_had_settings == no && -e /etc/tarvo ]]; then fail "the host got /etc/tarvo"; fi
[[ -s "$R/var/log/dpkg.log" ]] || fail "dpkg's log is not in the root"
echo "ok: host's dpkg status, accounts and /etc untouched"
echo "package test passed in $((SECONDS - started)) s"
