#!/usr/bin/env bash
# The build's layer check refuses each kind of include that breaks the
# layers, however it is spelled, and passes the tree as it is.
#   layers_test.sh SOURCE-DIR
set -uo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

check() { cmake -P "$source_dir/cmake/CheckLayers.cmake" "$scratch/tree" "$scratch/stamp" >/dev/null 2>&1; }
fresh_tree() {
  rm -rf "$scratch/tree" && mkdir "$scratch/tree"
  cp -r "$source_dir/platform" "$source_dir/dos" "$source_dir/routegen" "$source_dir/main.cpp" "$scratch/tree/"
}

status=0
fresh_tree
check || { echo "layers_test: the tree as it is fails the check" >&2; status=1; }

# file to plant in | the line planted
while IFS='|' read -r file line; do
  fresh_tree
  printf '%s\n' "$line" >>"$scratch/tree/$file"
  if check; then
    echo "layers_test: not refused: $line in $file" >&2
    status=1
  fi
done <<'PLANTS'
platform/host_fs.h|#include "dos/text.h"
platform/terminal.h|# include "routegen/run_state.h"
dos/text.h|#include "routegen/run_state.h"
dos/text.cpp|#include<fcntl.h>
routegen/driver.cpp|#  include <pthread.h>
dos/console.cpp|#include <sys/ioctl.h>
routegen/nodelist.cpp|#include "platform/linux_host.h"
PLANTS
exit "$status"
