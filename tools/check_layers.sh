#!/usr/bin/env bash
# The three layers, kept apart: only platform/ may include a header of the
# operating system, platform/ and dos/ never include the program's steps, and
# only the entry point and the tests name a concrete host or terminal.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
fail() { echo "layers: $*" >&2; status=1; }

# Headers that reach the system: POSIX and Linux, beyond the C++ library.
system_headers='<(unistd|fcntl|termios|dirent|poll|pwd|grp|dlfcn|signal|csignal|spawn)\.h>|<(csignal)>|<(sys|linux|asm|bits)/'

while IFS= read -r hit; do
  fail "system header outside platform/: $hit"
done < <(grep -nE "^#include ${system_headers}" -r routegen dos main.cpp 2>/dev/null)

while IFS= read -r hit; do
  fail "the steps included from below them: $hit"
done < <(grep -nE '^#include "routegen/' -r dos platform 2>/dev/null)

while IFS= read -r hit; do
  fail "a concrete host or terminal named in the product: $hit"
done < <(grep -nE '^#include "platform/(linux|memory)_' -r routegen dos platform 2>/dev/null |
         grep -vE '^platform/(linux|memory)_[a-z_]+\.cpp:')

exit "$status"
