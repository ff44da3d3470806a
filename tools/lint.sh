#!/bin/bash
# The checks that keep the code easy to carry on: every C++ file formatted as
# .clang-format says, and clang-tidy clean over the program's sources.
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

# The newest clang-tidy there is.
tidy=
for candidate in clang-tidy-16 clang-tidy-15 clang-tidy; do
  if command -v "$candidate" >/dev/null; then
    tidy=$candidate
    break
  fi
done
[ -n "$tidy" ] || { echo "lint: clang-tidy missing (apt-get install clang-tidy-16)" >&2; exit 2; }

status=0

mapfile -t sources < <(find . -type d \( -name .git -o -name 'build*' -o -name out \) -prune -o \
  -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
clang-format --dry-run -Werror "${sources[@]}" || status=1

mapfile -t units < <(find services routegen -name '*.cpp' | sort)
# Clang's count of the warnings it suppressed in system headers is noise here.
"$tidy" -p "$build" --quiet --warnings-as-errors='*' "${units[@]}" main.cpp 2>&1 |
  grep -v '^[0-9]* warnings\? generated\.$'
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1

exit "$status"
