#!/usr/bin/env bash
# Builds the Debian package tarvo-server from a staged installation.
#
#   scripts/build-package.sh [--stage DIR] [--version VERSION] [--out DIR] [--fast]
#
# Without --stage it builds the optimised tree (as scripts/run-system.sh does)
# and packages the programs of build/stage; with --stage those of that staged
# tree, as they are (nothing is built). The version comes from
# packaging/VERSION unless --version names one.
# Writes <out>/tarvo-server_<version>_amd64.deb (out: build/package); --fast
# compresses with gzip -1 instead of xz, for the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

usage() {
  echo "usage: scripts/build-package.sh [--stage DIR] [--version VERSION] [--out DIR] [--fast]" >&2
  exit 2
}

stage=""
version=""
out="$repo/build/package"
compression=(-Zxz)
while [[ $# -gt 0 ]]; do
  case "$1" in
    --stage) [[ $# -ge 2 ]] || usage; stage=$2; shift 2 ;;
    --version) [[ $# -ge 2 ]] || usage; version=$2; shift 2 ;;
    --out) [[ $# -ge 2 ]] || usage; out=$2; shift 2 ;;
    --fast) compression=(-Zgzip -z1); shift ;;
    *) usage ;;
  esac
done

if [[ -z "$version" ]]; then
  version=$(tr -d '[:space:]' <packaging/VERSION)
fi
# Debian's version syntax without epoch or revision, which a plain release
# number never needs.
if ! [[ "$version" =~ ^[0-9][A-Za-z0-9.+~]*$ ]]; then
  echo "build-package: '$version' is no package version" >&2
  exit 2
fi

if [[ -z "$stage" ]]; then
  scripts/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQMX_BUILD_TESTS=OFF >/dev/null
  ninja -C build
  stage="$repo/build/stage"
fi
stage=$(realpath "$stage")

# The programs of an installation; the stand-in maker's site qmx-site and
# anything else a build stages for its tests stay out.
servers=(DsQMX SvQMX UpSvQMX)
tools=(qmxctl qmx-admin qmxc qmx-uplist qmx-isam qmx-chat qmx-release)
for program in "${servers[@]}" "${tools[@]}"; do
  if [[ ! -x "$stage/Bin/$program" ]]; then
    echo "build-package: $stage/Bin/$program is missing" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"

# Every mode is set here: what the package installs must not depend on the
# umask or the modes of the build tree. Owners are root (--root-owner-group);
# postinst hands the folders the servers write to the account tarvo.
umask 022
install -d -m 0755 "$root/DEBIAN" "$root/opt/tarvo/Bin" "$root/opt/tarvo/Data" \
  "$root/opt/tarvo/Temp" "$root/opt/tarvo/Set" "$root/usr/bin" "$root/lib/systemd/system" \
  "$root/usr/share/doc/tarvo" "$root/usr/share/tarvo" "$root/usr/lib/sysusers.d"
# Copied as built, never stripped: the maker's update list compares program
# sizes, so the packaged programs must be the very files a release lists.
for program in "${servers[@]}" "${tools[@]}"; do
  install -m 0755 "$stage/Bin/$program" "$root/opt/tarvo/Bin/$program"
done
for tool in "${tools[@]}"; do
  ln -s "/opt/tarvo/Bin/$tool" "$root/usr/bin/$tool"
done
# The reference store, made afresh by the packaged qmx-isam: the staged
# Data/ of a tree that scripts/run-system.sh ran holds that run's state (the
# demo office's templates and options, the stand-in site's update list and
# files), none of which belongs in an office's installation. It becomes the
# office's own file at installation (see postinst), so the package carries
# it outside Data/.
if ! "$root/opt/tarvo/Bin/qmx-isam" --store "$work/ISAM.db" install >"$work/isam.log" 2>&1; then
  cat "$work/isam.log" >&2
  echo "build-package: qmx-isam could not make the reference store" >&2
  exit 1
fi
install -m 0644 "$work/ISAM.db" "$root/usr/share/tarvo/ISAM.db"
# The update notice's sound is the package's, not the office's: upgrades
# renew it.
install -m 0644 data/sound/trans_comp.wav "$root/opt/tarvo/Data/trans_comp.wav"
for unit in tarvo-dsqmx.service tarvo-backup.service tarvo-backup.timer; do
  install -m 0644 "packaging/systemd/$unit" "$root/lib/systemd/system/$unit"
done
install -m 0644 README.md "$root/usr/share/doc/tarvo/README.md"
install -m 0644 packaging/registry.ini "$root/usr/share/tarvo/registry.ini"
install -m 0644 packaging/sysusers/tarvo.conf "$root/usr/lib/sysusers.d/tarvo.conf"
for script in postinst prerm postrm; do
  install -m 0755 "packaging/debian/$script" "$root/DEBIAN/$script"
done

# The libraries the programs link, as package dependencies. dpkg-shlibdeps
# wants a source tree with debian/control; a minimal one in the scratch
# folder does.
mkdir -p "$work/shlibs/debian"
printf 'Source: tarvo-server\n\nPackage: tarvo-server\nArchitecture: amd64\n' \
  >"$work/shlibs/debian/control"
binaries=()
for program in "${servers[@]}" "${tools[@]}"; do
  binaries+=("-e$root/opt/tarvo/Bin/$program")
done
shlibs=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${binaries[@]}")
shlibs=${shlibs#shlibs:Depends=}
if [[ -z "$shlibs" ]]; then
  echo "build-package: dpkg-shlibdeps found no libraries" >&2
  exit 1
fi

installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
  -e "s/@SHLIBS_DEPENDS@/$shlibs/" packaging/debian/control.in >"$root/DEBIAN/control"
chmod 0644 "$root/DEBIAN/control"
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
  xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"

mkdir -p "$out"
deb="$out/tarvo-server_${version}_amd64.deb"
dpkg-deb --root-owner-group "${compression[@]}" --build "$root" "$deb" >/dev/null
echo "$deb"
