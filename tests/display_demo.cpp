// A test program for the progress display on a real terminal: the display
// steps of a run, then the normal end, a run error, or a wait for a signal.
//
//   display_demo run|fail-before|fail-after-clear|wait|scroll

#include <unistd.h>

#include <string>
#include <string_view>

#include "routegen/progress.h"
#include "routegen/state.h"
#include "services/console.h"
#include "services/linux_terminal.h"
#include "services/platform.h"
#include "services/program_end.h"
#include "services/run_error.h"

namespace tarnvel {

namespace {

std::string_view scenario;

void Steps() {
  if (scenario == "fail-before") RaiseError(kBadFileNameOrNumber, CallSite::current());
  StartProgressScreen();
  if (scenario == "fail-after-clear") RaiseError(kFileNotFound, CallSite::current());
  if (scenario == "scroll") {
    // More lines than the print window holds, then one on the row below it.
    for (int line = 1; line <= 30; ++line) PrintLine("line " + std::to_string(line));
    PlaceCursor(25, 1);
    PrintLine("bottom");
    EndProgram();
  }
  NetworkName = "Example Net";
  ShowHeader();
  for (const char* zone : {"10", "2"}) {
    CurrentZone = zone;
    ShowZone();
    CurrentNet = "100";
    ShowHost();
  }
  CurrentNet = "5";
  ShowHost();
  if (scenario == "wait") {
    for (;;) pause();
  }
  ShowCompletion();
  EndProgram();
}

}  // namespace
}  // namespace tarnvel

int main(int argc, char** argv) {
  using namespace tarnvel;
  if (argc != 2) return 2;
  scenario = argv[1];
  InstallSignalHandling();
  LinuxTerminal terminal;
  InstallPlatform(Platform{nullptr, &terminal, {}});
  return RunProgram(Steps);
}
