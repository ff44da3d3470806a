#!/bin/bash
# Builds the Debian package from a configured and built tree, unpacks it into
# a scratch root and checks what a sysop gets: exactly the files listed below,
# a package that lintian passes, the manual page (clean under mandoc's lint),
# the systemd units (where systemd-analyze is there) and the example, which
# the installed program must turn into a route list; and that the program
# built from the same sources in two other folders comes out byte for byte
# the same.
#
# Usage: tests/package_test.sh <build-dir>
set -euo pipefail

fail() {
  echo "package_test: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: $0 <build-dir>"
build=$(cd "$1" && pwd)
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build tree"
for tool in cpack dpkg dpkg-deb mandoc lintian; do
  command -v "$tool" >/dev/null || fail "$tool is needed (apt-get install dpkg mandoc lintian)"
done

# A short name of letters and digits: the program sees its working directory
# in DOS form, so the scratch directory must have one that no neighbour shares.
scratch=$(mktemp -d /tmp/tvpkXXXX)
trap 'rm -rf "$scratch"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/pkg/tarnvel_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no tarnvel_*.deb"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = tarnvel ] || fail "package name is not tarnvel"
version=$(dpkg-deb -f "$deb" Version)
[ -n "$version" ] || fail "package has no version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "package has no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "package has no description"

root=$scratch/root
dpkg -x "$deb" "$root"
[ -x "$root/usr/bin/tarnvel" ] || fail "usr/bin/tarnvel missing"
man=$root/usr/share/man/man1/tarnvel.1.gz
[ -f "$man" ] || fail "usr/share/man/man1/tarnvel.1.gz missing"
examples=$root/usr/share/doc/tarnvel/examples
[ -d "$examples" ] || fail "usr/share/doc/tarnvel/examples missing"

# --- What the package holds and how Debian's tools see it.
# Every file and directory, no more and no less: a file added to the install
# has to be added here, so nothing lands in the package unnoticed.
expected_files="\
./usr/
./usr/bin/
./usr/bin/tarnvel
./usr/share/
./usr/share/doc/
./usr/share/doc/tarnvel/
./usr/share/doc/tarnvel/README.md
./usr/share/doc/tarnvel/changelog.Debian.gz
./usr/share/doc/tarnvel/copyright
./usr/share/doc/tarnvel/examples/
./usr/share/doc/tarnvel/examples/EXPECTED.LST
./usr/share/doc/tarnvel/examples/NODELIST.214
./usr/share/doc/tarnvel/examples/nodes.cfg
./usr/share/doc/tarnvel/examples/tarnvel.service
./usr/share/doc/tarnvel/examples/tarnvel.timer
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/tarnvel.1.gz"
actual_files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sort)
[ "$actual_files" = "$expected_files" ] ||
  fail "package files differ from the list (< missing, > not listed):
$(diff <(echo "$expected_files") <(echo "$actual_files") | grep '^[<>]')"

[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "section is not utils"
[ "$(dpkg-deb -f "$deb" Priority)" = optional ] || fail "priority is not optional"
upstream=${version%-*}
[ "$upstream" != "$version" ] || fail "version $version has no Debian revision"
gzip -t "$man" "$root/usr/share/doc/tarnvel/changelog.Debian.gz" || fail "a compressed file is broken"
zcat "$root/usr/share/doc/tarnvel/changelog.Debian.gz" | head -n 1 | grep -q "^tarnvel ($version) " ||
  fail "changelog.Debian.gz does not start with version $version"
grep -q '^License: Expat$' "$root/usr/share/doc/tarnvel/copyright" || fail "copyright names no licence"

# No errors and no warnings, except the one kept on purpose (the README says
# why): a package outside Debian's archive has no ITP bug to close.
lintian_out=$(lintian --fail-on none --suppress-tags initial-upload-closes-no-bugs "$deb" 2>&1 |
  grep -v 'running with root privileges' || true)
[ -z "$lintian_out" ] || fail "lintian reports:
$lintian_out"

# The systemd units, checked against the unpacked program; systemd itself
# looks tarnvel up in /usr/local/bin and /usr/bin.
if command -v systemd-analyze >/dev/null; then
  units=$scratch/units
  mkdir "$units"
  sed "s|^ExecStart=tarnvel |ExecStart=$root/usr/bin/tarnvel |" "$examples/tarnvel.service" >"$units/tarnvel.service"
  cp "$examples/tarnvel.timer" "$units/"
  verify_out=$(systemd-analyze verify --man=no "$units/tarnvel.timer" "$units/tarnvel.service" 2>&1) ||
    fail "systemd-analyze verify failed: $verify_out"
  [ -z "$verify_out" ] || fail "systemd-analyze verify reports: $verify_out"
else
  echo "package_test: no systemd-analyze, the systemd units are not verified"
fi
# --- end of the package's files

# The version is set once, in CMake; the manual page must show the package's.
zcat "$man" | grep -q "^\.TH TARNVEL 1 .*\"tarnvel $upstream\"" ||
  fail "manual page does not carry version $upstream"
zcat "$man" | grep -q '/usr/share/doc/tarnvel/examples' ||
  fail "manual page does not name the installed examples"
mandoc -T lint -W warning "$man" || fail "mandoc -T lint reports warnings"

# Two builds of these sources, each copied to a folder of another name and
# length, built in folders of other names again: no path of the build
# machine may reach the program.
source=$(cd "$(dirname "$0")/.." && pwd)
for copy in a/src longer-folder-name/tarnvel; do
  mkdir -p "$scratch/$copy"
  tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$scratch/$copy" -xf -
  cmake -S "$scratch/$copy" -B "$scratch/$copy-out$RANDOM" -DBUILD_TESTING=OFF -DTARNVEL_BENCH=OFF \
    >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; fail "configure failed"; }
done
builds=("$scratch"/a/src-out* "$scratch"/longer-folder-name/tarnvel-out*)
for b in "${builds[@]}"; do
  cmake --build "$b" --target tarnvel -j4 >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log" >&2; fail "build in $b failed"; }
done
cmp "${builds[0]}/tarnvel" "${builds[1]}/tarnvel" ||
  fail "two builds of the same sources in different folders differ"

if [ ! -f "$examples/nodes.cfg" ]; then
  echo "package_test: no examples/nodes.cfg yet, run of the example skipped"
  echo "package_test: ok"
  exit 0
fi

# Drive mappings of the caller's shell would change what the example names.
while read -r name; do unset "$name"; done < <(compgen -e | grep '^TARNVEL_DRIVE_' || true)
run=$scratch/run
cp -r "$examples" "$run"
status=0
(cd "$run" && "$root/usr/bin/tarnvel" nodes.cfg </dev/null >out.txt) || status=$?
[ "$status" -eq 0 ] || { cat "$run/out.txt" >&2; fail "example run ended with status $status"; }
[ -s "$run/ROUTES.LST" ] || fail "example run wrote no ROUTES.LST"
grep -q "Processing Completed!" "$run/out.txt" || fail "example run did not report completion"
echo "package_test: ok"
