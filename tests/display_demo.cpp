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

#include "dos/run/run_error.h"
#include "dos/run_program.h"
#include "platform/linux_signals.h"
#include "platform/linux_terminal.h"
#include "routegen/progress.h"
#include "testing/memory_host.h"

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
LinuxTerminal* demo_terminal = nullptr;

void Steps(RunTime& run) {
  ProgressScreen screen(run);
  if (scenario == "fail-before") RaiseError(kBadFileNameOrNumber, RaiseSite{"demo.before"});
  if (scenario == "fail-after-clear") {
    // A failure in a step that has cleared the screen.
    const Step step(run.activity, "clearing the screen");
    screen.Start();
    RaiseError(kFileNotFound, RaiseSite{"demo.after-clear"});
  }
  screen.Start();
  if (scenario == "scroll") {
    // More lines than the print window holds, then one on the row below it.
    for (int line = 1; line <= 30; ++line) run.console.PrintLine("line " + std::to_string(line));
    run.console.PlaceCursor(25, 1, RaiseSite{"demo.bottom"});
    run.console.PrintLine("bottom");
    EndProgram(run);
  }
  screen.ShowHeader("Example Net");
  for (const char* zone : {"10", "2"}) {
    screen.ShowZone(zone);
    screen.ShowHost(zone, "100");
  }
  screen.ShowHost("2", "5");
  if (scenario == "region") demo_terminal->WriteConsole("\x1b[3;10r");
  if (scenario == "wait" || scenario == "region") {
    for (;;) pause();
  }
  if (scenario == "pause") pause();
  if (scenario == "hold") HoldUntilGoOn();
  screen.ShowCompletion();
  if (scenario == "hold") HoldUntilGoOn();
  EndProgram(run);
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
  demo_terminal = &terminal;
  LinuxErrorStream errors;
  // The display steps touch no file.
  MemoryHost host;
  return RunProgram(host, terminal, terminal, errors, {}, Steps);
}
