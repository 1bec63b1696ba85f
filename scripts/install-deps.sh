#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and a running system need.
# Does nothing when they are all present, so every other script may call it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libmariadb-dev libsqlite3-dev zlib1g-dev libsodium-dev libcurl4-openssl-dev libasio-dev libgtest-dev libcpp-httplib-dev
  mariadb-server mariadb-client
  # The windows of SvQMX and UpSvQMX, the update notice's sound, and the X
  # server, clicks and Korean font of their tests and screenshots.
  qt6-base-dev libpulse-dev xvfb xdotool fonts-nanum
  # The Debian package: dpkg-shlibdeps, systemd-sysusers and systemd-analyze.
  dpkg-dev systemd
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "install-deps: missing packages: ${missing[*]}; run this script as root to install them" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
