#!/usr/bin/env bash
# Builds the fuzzers and runs each for the given number of seconds (60 when
# none is given): bash fuzz/run_fuzzers.sh 1800. Findings are left as
# crash-* files in build-fuzz/findings/; the grown corpora stay in
# build-fuzz/corpus/ for the next run, the committed seeds in fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"
mkdir -p build-fuzz/findings

export ASAN_OPTIONS=halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=0
for target in line_reader names whole_run; do
  mkdir -p "build-fuzz/corpus/$target"
  echo "== $target for ${seconds}s"
  if ! "build-fuzz/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix=build-fuzz/findings/ "build-fuzz/corpus/$target" "fuzz/corpus/$target" \
      2>"build-fuzz/$target.log"; then
    tail -n 40 "build-fuzz/$target.log"
    failed=1
  fi
  grep -E '^stat::number_of_executed_units' "build-fuzz/$target.log" || true
done
exit "$failed"
