#!/usr/bin/env bash
# The build refuses each way of mixing the layers, however it is spelled, and
# builds the tree as it is. A copy of the tree is configured once, with the
# generator, compiler and flags of the build under test; each probe is
# planted in it, the layer it touches is built and must fail, naming what
# broke the rule, and the probe is taken out again.
#   layers_test.sh SOURCE-DIR GENERATOR BUILD-TYPE C++-COMPILER C-COMPILER C++-FLAGS
set -uo pipefail
source_dir=$1 generator=$2 build_type=$3 cxx=$4 cc=$5 cxx_flags=${6-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tree=$scratch/tree build=$scratch/build out=$scratch/out

mkdir "$tree"
cp -r "$source_dir"/{CMakeLists.txt,cmake,doc,tools,platform,dos,routegen,testing,main.cpp} "$tree/"
if ! cmake -S "$tree" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE="$build_type" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_FLAGS="$cxx_flags" \
  -DBUILD_TESTING=OFF -DTARNVEL_BENCH=OFF >"$out" 2>&1; then
  cat "$out" >&2
  echo "layers_test: the copy of the tree does not configure" >&2
  exit 1
fi
build() { cmake --build "$build" -j2 --target "$@" >"$out" 2>&1; }
if ! build tarnvel_routegen tarnvel_testing; then
  cat "$out" >&2
  echo "layers_test: the tree as it is fails the layer check" >&2
  exit 1
fi

# One probe a line: the round | the layer library built | who refuses it
# (check: the layer check; compiler: the include root, as a file it cannot
# find) | what the refusal names | a file and the lines appended to it (\n
# between lines) | optionally a second file and its lines. A file not in the
# tree is made. The probes of a round stand in files of their own and are
# built together, the check naming every object that breaks the rule (a file
# may hold a probe of its includes and one of its symbols); the object a
# probe is looked for under is the source it is planted in.
status=0
refusals() {
  local round=$1 target=$2
  if build "$target"; then
    echo "layers_test: round $round not refused at all" >&2
    status=1
    return
  fi
  local i missed=0
  for i in "${!probe_names[@]}"; do
    if ! grep -F -- "${probe_object[i]}" "$out" | grep -qF -- "${probe_names[i]}" ||
      { [ "${probe_refuser[i]}" = check ] && ! grep -q "The layers are mixed" "$out"; }; then
      echo "layers_test: not refused by the ${probe_refuser[i]} naming ${probe_names[i]}: ${probe_plant[i]}" >&2
      missed=1
    fi
  done
  if [ "$missed" -ne 0 ]; then
    cat "$out" >&2
    status=1
  fi
}
round_of() { awk -F'|' -v r="$1" '$1 == r' <<<"$probes"; }

probes=$(grep -v '^#' <<'PROBES'
# First the steps, built on the run-time as it is: a system header, threads,
# a concrete host, and the system called by a name of the C library.
1|tarnvel_routegen|check|<pthread.h>|routegen/driver.cpp|#  include <pthread.h>
1|tarnvel_routegen|check|<thread>|routegen/command_line.cpp|#include <thread>
1|tarnvel_routegen|check|reads platform/linux_host.h|routegen/nodelist.cpp|#include "platform/linux_host.h"
1|tarnvel_routegen|check|needs getenv|routegen/configuration.cpp|int TarnvelProbe(const char*) __asm__("getenv");\nint TarnvelProbeCall() { return TarnvelProbe("TZ"); }
1|tarnvel_routegen|check|needs puts|routegen/progress.cpp|#include <cstdio>\nvoid TarnvelProbe() { std::printf("probe\\n"); }
1|tarnvel_routegen|check|needs environ|routegen/route_list.cpp|extern "C" char** environ;\nchar* TarnvelProbe() { return environ[0]; }
# Then the run-time, room by room: any spelling of an include of a system
# header.
2|tarnvel_dos_run|check|<unistd.h>|dos/run/text.cpp|#define TARNVEL_PROBE <unistd.h>\n#include TARNVEL_PROBE
3|tarnvel_dos_console|check|"unistd.h"|dos/console/console.cpp|#include "unistd.h"
4|tarnvel_dos_files|check|<unistd.h>|dos/files/dos_names.cpp|#/**/include <unistd.h>
4|tarnvel_dos_files|check|<unistd.h>|dos/files/file_output.cpp|%:include <unistd.h>
4|tarnvel_dos_files|check|<unistd.h>|dos/files/file_names.cpp|#inc\\\nlude <unistd.h>
4|tarnvel_dos_files|check|<unistd.h>|dos/files/host_errors.cpp|#define TARNVEL_PROBE <unistd.h>\n#if __has_include(TARNVEL_PROBE)\n#include TARNVEL_PROBE\n#endif
4|tarnvel_dos_files|check|<unistd.h>|dos/files/host_lookup.cpp|#import <unistd.h>
4|tarnvel_dos_files|check|<sys/ioctl.h>|dos/files/line_input.cpp|#include <sys/ioctl.h>
4|tarnvel_dos_files|check|<filesystem>|dos/files/name_resolution.cpp|#include <filesystem>
2|tarnvel_dos_run|check|<fstream>|dos/run/run_activity.cpp|#include <fstream>
2|tarnvel_dos_run|check|#line|dos/run/run_error.cpp|#line 1 "/usr/include/stdio.h"\n#include <unistd.h>
# A header of a layer above, reached past the include root.
5|tarnvel_dos|check|reads routegen/run_state.h|dos/run_program.cpp|#include "../routegen/run_state.h"
5|tarnvel_dos|check|reads routegen/run_state.h|dos/probe.cpp|#include "dos/../routegen/run_state.h"
2|tarnvel_dos_run|check|reads routegen/run_state.h|dos/run/run_warnings.cpp|#include "../../routegen/run_state.h"
3|tarnvel_dos_console|check|reads routegen/x.inc|routegen/x.inc|inline int TarnvelProbe() { return 1; }|dos/console/screen.cpp|#include "../../routegen/x.inc"
# A room of the run-time that another does not see: the files and the
# console know nothing of each other, and the run nothing of either.
2|tarnvel_dos_run|check|reads dos/files/dos_names.h|dos/run/stderr_line.cpp|#include "../files/dos_names.h"
4|tarnvel_dos_files|check|reads dos/console/screen.h|dos/files/write_record.cpp|#include "../console/screen.h"
2|tarnvel_dos_run|check|needs tarnvel::ErrorForHostFailure|dos/run/stderr_line.cpp|namespace tarnvel { enum class HostAction; int ErrorForHostFailure(int, HostAction); }\nint TarnvelProbe() { return tarnvel::ErrorForHostFailure(0, tarnvel::HostAction{}); }
# A concrete host outside platform/ and main.cpp.
3|tarnvel_dos_console|check|reads platform/linux_host.h|dos/console/screen_painter.cpp|#include "platform/../platform/linux_host.h"
# A header outside the layers' folders.
2|tarnvel_dos_run|check|reads tools/probe.h|tools/probe.h|inline int TarnvelProbe() { return 1; }|dos/run/code_page_850.cpp|#include "../../tools/probe.h"
2|tarnvel_dos_run|check|reads probe.h|probe.h|inline int TarnvelProbe() { return 2; }|dos/run/command_line_text.cpp|#include "../../probe.h"
# The system called above the platform through allowed headers, or none.
2|tarnvel_dos_run|check|needs getenv|dos/run/text.cpp|#include <cstdlib>\nconst char* TarnvelProbe() { return std::getenv("TZ"); }
3|tarnvel_dos_console|check|needs remove|dos/console/console.cpp|#include <cstdio>\nint TarnvelProbe() { return std::remove("ROUTES.LST"); }
4|tarnvel_dos_files|check|needs std::filesystem::remove|dos/files/dos_names.cpp|namespace std::filesystem { inline namespace __cxx11 { class path; } bool remove(const path&); }\nbool TarnvelProbe(const std::filesystem::path& p) { return std::filesystem::remove(p); }
4|tarnvel_dos_files|check|needs open|dos/files/file_output.cpp|extern "C" int open(const char*, int, ...);\nint TarnvelProbe() { return open("ROUTES.LST", 0); }
# A header of a layer above, as the include root leaves it: not there.
6|tarnvel_platform|compiler|dos/run/text.h|platform/host_fs.h|#include "dos/run/text.h"
7|tarnvel_platform|compiler|routegen/run_state.h|platform/terminal.h|# include "routegen/run_state.h"
8|tarnvel_dos_run|compiler|routegen/run_state.h|dos/run/text.h|#include "routegen/run_state.h"
9|tarnvel_dos_console|compiler|dos/files/dos_names.h|dos/console/screen.h|#include "dos/files/dos_names.h"
10|tarnvel_dos_files|compiler|dos/console/screen.h|dos/files/dos_names.h|#include "dos/console/screen.h"
# Last, as it makes the whole layer again: a header forced in by the build.
11|tarnvel_dos_run|check|from the command line|CMakeLists.txt|target_compile_options(tarnvel_dos_run PRIVATE -include unistd.h)
PROBES
)

for round in $(cut -d'|' -f1 <<<"$probes" | sort -nu); do
  probe_names=() probe_refuser=() probe_object=() probe_plant=() planted=()
  while IFS='|' read -r _ target refuser names file lines file2 lines2; do
    round_target=$target
    printf '%b\n' "$lines" >>"$tree/$file"
    planted+=("$file")
    if [ -n "$file2" ]; then
      printf '%b\n' "$lines2" >>"$tree/$file2"
      planted+=("$file2")
    fi
    object=${file2:-$file}
    [[ $object == *.cpp ]] && object="$object.o" || object=""
    probe_names+=("$names") probe_refuser+=("$refuser") probe_object+=("$object")
    probe_plant+=("$lines in $file${file2:+, $lines2 in $file2}")
  done < <(round_of "$round")
  refusals "$round" "$round_target"
  for f in "${planted[@]}"; do
    if [ -e "$source_dir/$f" ]; then cp "$source_dir/$f" "$tree/$f"; else rm -f "$tree/$f"; fi
  done
done
exit "$status"
