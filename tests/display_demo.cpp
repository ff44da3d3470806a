// A test program for the progress display on a real terminal: the display
// steps of a run, then the normal end, a run error, or a wait for a signal.
//
//   display_demo run|fail-before|fail-after-clear|wait|pause|hold|region|scroll
//
// wait: the picture, then a wait for a signal that ends the program. pause:
// the picture, then the end once a signal has been handled (SIGUSR1, or the
// stop and continue of SIGTSTP). hold: the picture, then one step further at
// each SIGUSR1: the completion message, then the end. region: as wait, with a
// scrolling region set as the painter sets it while it scrolls.

#include <unistd.h>

#include <csignal>

#include <string>
#include <string_view>

#include "dos/console.h"
#include "dos/platform.h"
#include "dos/program_end.h"
#include "dos/run_error.h"
#include "platform/linux_terminal.h"
#include "platform/terminal.h"
#include "routegen/progress.h"
#include "routegen/state.h"

namespace tarnvel {

namespace {

std::string_view scenario;
volatile std::sig_atomic_t go_on = 0;

// SIGUSR1 is let in only while the demo waits, so that none comes between
// the look and the wait.
void HoldUntilGoOn() {
  sigset_t usr1;
  sigset_t others;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &others);
  sigdelset(&others, SIGUSR1);
  while (!go_on) sigsuspend(&others);
  go_on = 0;
  sigprocmask(SIG_UNBLOCK, &usr1, nullptr);
}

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
  if (scenario == "region") Term().WriteConsole("\x1b[3;10r");
  if (scenario == "wait" || scenario == "region") {
    for (;;) pause();
  }
  if (scenario == "pause") pause();
  if (scenario == "hold") HoldUntilGoOn();
  ShowCompletion();
  if (scenario == "hold") HoldUntilGoOn();
  EndProgram();
}

}  // namespace
}  // namespace tarnvel

int main(int argc, char** argv) {
  using namespace tarnvel;
  if (argc != 2) return 2;
  scenario = argv[1];
  InstallSignalHandling();
  std::signal(SIGUSR1, [](int) { go_on = 1; });
  LinuxTerminal terminal;
  return RunProgram(Platform{nullptr, &terminal, {}}, Steps);
}
