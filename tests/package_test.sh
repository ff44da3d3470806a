#!/bin/bash
# Builds the Debian package from a configured and built tree, unpacks it into
# a scratch root and checks what a sysop gets: the program, the manual page
# (clean under mandoc's lint) and the example, which the installed program
# must turn into a route list; and that the program built from the same
# sources in two other folders comes out byte for byte the same.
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
for tool in cpack dpkg dpkg-deb mandoc; do
  command -v "$tool" >/dev/null || fail "$tool is needed (apt-get install dpkg mandoc)"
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
man=$root/usr/share/man/man1/tarnvel.1
[ -f "$man" ] || fail "usr/share/man/man1/tarnvel.1 missing"
examples=$root/usr/share/doc/tarnvel/examples
[ -d "$examples" ] || fail "usr/share/doc/tarnvel/examples missing"

# The version is set once, in CMake; the manual page must show the package's.
grep -q "^\.TH TARNVEL 1 .*\"tarnvel $version\"" "$man" ||
  fail "manual page does not carry version $version"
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
