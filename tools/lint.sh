#!/bin/bash
# The checks that keep the code easy to carry on: every C++ file formatted as
# .clang-format says, and clang-tidy clean over the program's sources and the
# fakes of testing/.
#
# Usage: tools/lint.sh [build-dir]   (a configured tree with compile_commands.json;
#                                     default: build)
set -uo pipefail

cd "$(dirname "$0")/.."
build=${1:-build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json missing; configure with cmake -S . -B $build" >&2
  exit 2
fi

# One version of each tool, so that lint gives the same answer on every
# machine: the one Debian bookworm ships (.ci/setup installs it).
format=clang-format-14
tidy=clang-tidy-14
for tool in "$format" "$tidy"; do
  command -v "$tool" >/dev/null || { echo "lint: $tool missing (apt-get install $tool)" >&2; exit 2; }
done

status=0

mapfile -t sources < <(find . -type d \( -name .git -o -name 'build*' -o -name out \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
"$format" --dry-run -Werror "${sources[@]}" || status=1

mapfile -t units < <(find routegen dos platform testing -name '*.cpp' | sort)
# Clang's count of the warnings it suppressed in system headers is noise here;
# so is its word on GCC's link-time optimisation flags, which it does not know.
"$tidy" -p "$build" --quiet --warnings-as-errors='*' --extra-arg=-Wno-ignored-optimization-argument \
  "${units[@]}" main.cpp 2>&1 |
  grep -v '^[0-9]* warnings\? generated\.$'
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1

exit "$status"
