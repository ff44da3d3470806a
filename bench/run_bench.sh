#!/usr/bin/env bash
# Runs tarnvel beside its two references, the floor (bench/floor.c) and the
# awk peer (bench/peer.awk), on generated nodelists.
#
#   bench/run_bench.sh [--refs-only] [--runs N] [--tmux] [--install] [WORKLOAD...]
#
# Workloads: today nineties allhosts longlines quirks huge (all by default).
# First every program runs once per workload and the three route lists must
# be byte-identical, else the script stops. Then, per workload: the median
# wall time of each program (after one warm-up run), the ratios, the median
# peak RSS of tarnvel, of the floor and of the floor inside tarnvel's C++
# runtime (cxx_runtime.cpp: what the runtime costs before the program does
# anything), and the system calls per route line of tarnvel and of the floor.
# Every run has standard input and output on /dev/null and, through setsid,
# no controlling terminal.
#
#   --refs-only  leave tarnvel out (the floor and the peer still must agree)
#   --runs N     timed runs per program and workload (default 7)
#   --tmux       also time the nineties run in a real terminal: tmux, 80x25
#   --install    apt-get the missing tools first (hyperfine, time, strace, tmux);
#                for a run by hand only
#
# Environment: TARNVEL (default build/tarnvel in the repository), BENCH_DIR
# (default /tmp/TNBENCH). tarnvel names files the DOS way, so every
# component of BENCH_DIR must be a short name (8.3) that is all capitals or
# all small letters on the host.
set -euo pipefail
export LC_ALL=C # bytes are bytes, for awk above all

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
TARNVEL=${TARNVEL:-$repo/build/tarnvel}
BENCH_DIR=${BENCH_DIR:-/tmp/TNBENCH}
runs=7
with_tarnvel=1
with_tmux=0
install=0
workloads=()

while (($#)); do
  case $1 in
    --refs-only) with_tarnvel=0 ;;
    --runs) runs=$2; shift ;;
    --tmux) with_tmux=1 ;;
    --install) install=1 ;;
    -h | --help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "run_bench.sh: unknown option $1" >&2; exit 2 ;;
    *) workloads+=("$1") ;;
  esac
  shift
done
((${#workloads[@]})) || workloads=(today nineties allhosts longlines quirks huge)

die() {
  echo "run_bench.sh: $*" >&2
  exit 1
}

if ((install)); then
  missing=()
  command -v hyperfine >/dev/null || missing+=(hyperfine)
  [[ -x /usr/bin/time ]] || missing+=(time)
  command -v strace >/dev/null || missing+=(strace)
  command -v tmux >/dev/null || missing+=(tmux)
  if ((${#missing[@]})); then
    apt-get update -qq && apt-get install -y -qq "${missing[@]}"
  fi
fi

if ((with_tarnvel)) && [[ ! -x $TARNVEL ]]; then
  die "no tarnvel at $TARNVEL (set TARNVEL, or use --refs-only)"
fi

# A name tarnvel can reach: an 8.3 name whose host spelling is its capitals
# or its small letters, so each component is found without a directory scan.
check_dos_path() {
  local component
  IFS=/ read -ra parts <<<"${1#/}"
  for component in "${parts[@]}"; do
    if ! [[ ${component^^} =~ ^[A-Z0-9_-]{1,8}(\.[A-Z0-9_-]{1,3})?$ &&
      ($component == "${component^^}" || $component == "${component,,}") ]]; then
      die "BENCH_DIR component '$component' is no short DOS name"
    fi
  done
}
check_dos_path "$BENCH_DIR"

dos_name() {
  case $1 in
    longlines) echo LONGLINE ;;
    *) echo "${1^^}" ;;
  esac
}

mkdir -p "$BENCH_DIR/OUT" "$BENCH_DIR/bin"
bin=$BENCH_DIR/bin
cc -O2 -std=c11 -Wall -Wextra -o "$bin/gen_nodelist" "$here/gen_nodelist.c"
cc -O2 -std=c11 -Wall -Wextra -o "$bin/floor" "$here/floor.c"
cc -O2 -std=c11 -Wall -Wextra -Dmain=floor_main -c -o "$bin/floor_main.o" "$here/floor.c"
c++ -O2 -std=c++20 -Wall -Wextra -ffunction-sections -fdata-sections -Wl,--gc-sections \
  -static-libstdc++ -static-libgcc -o "$bin/floor++" "$here/cxx_runtime.cpp" "$bin/floor_main.o"

out=$BENCH_DIR/OUT
err=$BENCH_DIR/stderr.txt

# The nodelist of a workload and the configuration that points tarnvel at it.
prepare() {
  local name dir
  name=$(dos_name "$1")
  dir=$BENCH_DIR/$name
  rm -rf "$dir"
  mkdir -p "$dir"
  "$bin/gen_nodelist" "$1" "$dir/NODELIST.005"
  printf 'Benchmark %s\r\n%s\r\n all\r\n%s\r\n' "$1" "$dir/NODELIST" "$out/TARNVEL.LST" \
    >"$BENCH_DIR/$name.CFG"
}

config_of() { echo "$BENCH_DIR/$(dos_name "$1").CFG"; }
nodelist_of() { echo "$BENCH_DIR/$(dos_name "$1")/NODELIST.005"; }

# The command line of each program on a workload. Each deletes or empties
# its own route list first. Paths hold no blanks (BENCH_DIR is checked).
command_of() {
  local cfg nodelist
  cfg=$(config_of "$2")
  nodelist=$(nodelist_of "$2")
  case $1 in
    tarnvel) echo "$TARNVEL $cfg" ;;
    floor) echo "$bin/floor $cfg $nodelist $out/FLOOR.LST" ;;
    floor++) echo "$bin/floor++ $cfg $nodelist $out/FLOOR++.LST" ;;
    awk) echo "awk -v cfg=$cfg -v out=$out/AWK.LST -f $here/peer.awk $nodelist" ;;
  esac
}

# One run as it is timed: no terminal, stdin and stdout on /dev/null. The
# command line is made before the clock starts.
run_command() {
  # shellcheck disable=SC2086 # the command line splits into its words
  setsid -w $1 </dev/null >/dev/null 2>"$err"
}
run() { run_command "$(command_of "$1" "$2")"; }

programs=(floor floor++ awk)
((with_tarnvel)) && programs+=(tarnvel)

check_agreement() {
  local w=$1 p status
  rm -f "$out"/*.LST # a list left by an earlier run must not pass for a new one
  for p in "${programs[@]}"; do
    status=0
    run "$p" "$w" || status=$?
    ((status == 0)) || die "$p failed on $w with status $status: $(head -c 2000 "$err")"
  done
  for p in "${programs[@]}"; do
    [[ $p == floor ]] && continue
    local mine=$out/${p^^}.LST
    if ! cmp -s "$out/FLOOR.LST" "$mine"; then
      echo "run_bench.sh: $p and the floor DISAGREE on $w:" >&2
      cmp "$out/FLOOR.LST" "$mine" >&2 || true
      diff <(cat -v "$out/FLOOR.LST") <(cat -v "$mine") | head -20 >&2 || true
      exit 1
    fi
  done
}

# The median of the numbers on standard input, one a line.
median() {
  sort -n | awk '{ t[NR] = $1 }
    END { printf "%.1f", NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
}

# Median wall time in milliseconds of one program on one workload.
median_ms() {
  local p=$1 w=$2 i start
  if command -v hyperfine >/dev/null; then
    local csv=$BENCH_DIR/hyperfine.csv
    hyperfine -N --style none --warmup 1 --runs "$runs" --export-csv "$csv" \
      "setsid -w $(command_of "$p" "$w")" >/dev/null 2>"$err"
    awk -F, 'NR == 2 { printf "%.1f", $4 * 1000 }' "$csv"
    return
  fi
  local command times=()
  command=$(command_of "$p" "$w")
  run_command "$command" || true
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    run_command "$command" || true
    times+=("$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", (b - a) * 1000 }')")
  done
  printf '%s\n' "${times[@]}" | median
}

# The median peak RSS in KiB of one program on one workload. A run's figure
# moves by some 100 KiB from run to run (where the kernel places the
# program's pages), so only a median of many says anything.
peak_rss_kib() {
  [[ -x /usr/bin/time ]] || { echo n/a; return; }
  local i
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2046
    setsid -w /usr/bin/time -f %M -o "$BENCH_DIR/rss.txt" $(command_of "$1" "$2") \
      </dev/null >/dev/null 2>"$err" || true
    tail -n 1 "$BENCH_DIR/rss.txt"
  done | median
}

# System calls of one run (strace -f -c) divided by the route lines written.
calls_per_route() {
  local p=$1 w=$2 routes=$3 trace=$BENCH_DIR/strace.txt
  command -v strace >/dev/null || { echo n/a; return; }
  # shellcheck disable=SC2046
  setsid -w strace -f -c -o "$trace" $(command_of "$p" "$w") </dev/null >/dev/null 2>"$err" || true
  awk -v routes="$routes" '$NF == "total" { printf "%.2f", $4 / routes }' "$trace"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

echo "tarnvel: $( ((with_tarnvel)) && echo "$TARNVEL" || echo '(left out)')"
echo "awk: $(readlink -f "$(command -v awk)"); runs per figure: $runs (median after a warm-up)"
echo "timer: $(command -v hyperfine >/dev/null && echo hyperfine || echo 'own loop')"
echo

declare -A routes_of
for w in "${workloads[@]}"; do
  prepare "$w"
  check_agreement "$w"
  routes_of[$w]=$(wc -l <"$out/FLOOR.LST")
done
echo "route lists byte-identical on: ${workloads[*]}"
echo

printf '%-10s %7s %9s %9s %8s %9s %9s %8s %8s %8s %9s %9s\n' workload routes floor_ms awk_ms \
  tarnvel t/floor t/awk rss_t rss_fl rss_fl++ calls_t calls_fl
for w in "${workloads[@]}"; do
  routes=${routes_of[$w]}
  floor_ms=$(median_ms floor "$w")
  awk_ms=$(median_ms awk "$w")
  calls_floor=$(calls_per_route floor "$w" "$routes")
  rss_floor=$(peak_rss_kib floor "$w")
  rss_runtime=$(peak_rss_kib floor++ "$w")
  if ((with_tarnvel)); then
    t_ms=$(median_ms tarnvel "$w")
    t_floor=$(ratio "$t_ms" "$floor_ms")
    t_awk=$(ratio "$t_ms" "$awk_ms")
    rss=$(peak_rss_kib tarnvel "$w")
    calls_t=$(calls_per_route tarnvel "$w" "$routes")
  else
    t_ms=- t_floor=- t_awk=- rss=- calls_t=-
  fi
  printf '%-10s %7s %9s %9s %8s %9s %9s %8s %8s %8s %9s %9s\n' "$w" "$routes" "$floor_ms" \
    "$awk_ms" "$t_ms" "$t_floor" "$t_awk" "$rss" "$rss_floor" "$rss_runtime" "$calls_t" "$calls_floor"
done
echo "(times in ms; rss: median peak RSS in KiB of tarnvel, the floor and the floor in tarnvel's"
echo " C++ runtime; calls_t / calls_fl: system calls per route line of tarnvel / the floor)"

# The nineties run with the screen drawn on a real terminal: tarnvel in a
# detached tmux of 80 by 25 cells, timed there by a loop of its own, against
# the same run with standard output on /dev/null.
if ((with_tmux)); then
  ((with_tarnvel)) || die "--tmux needs tarnvel"
  command -v tmux >/dev/null || die "--tmux needs tmux"
  prepare nineties
  socket=$BENCH_DIR/tmux.sock
  tty_times=$BENCH_DIR/tmux-times.txt
  rm -f "$tty_times" "$tty_times.done"
  cat >"$BENCH_DIR/in_tmux.sh" <<EOF
for ((i = 0; i <= $runs; i++)); do
  start=\$EPOCHREALTIME
  "$TARNVEL" "$(config_of nineties)"
  end=\$EPOCHREALTIME
  ((i > 0)) && awk -v a="\$start" -v b="\$end" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }' >>"$tty_times"
done
tmux -S "$socket" capture-pane -p >"$BENCH_DIR/tmux-screen.txt"
touch "$tty_times.done"
EOF
  tmux -S "$socket" new-session -d -x 80 -y 25 "bash $BENCH_DIR/in_tmux.sh; sleep 1"
  for ((i = 0; i < 6000; i++)); do
    [[ -e $tty_times.done ]] && break
    sleep 0.1
  done
  tmux -S "$socket" kill-server 2>/dev/null || true
  [[ -e $tty_times.done ]] || die "the tmux run did not finish"
  tty_ms=$(median <"$tty_times")
  null_ms=$(median_ms tarnvel nineties)
  echo
  echo "nineties in tmux 80x25: ${tty_ms} ms; to /dev/null: ${null_ms} ms;" \
    "ratio $(ratio "$tty_ms" "$null_ms") (last screen in $BENCH_DIR/tmux-screen.txt)"
fi
