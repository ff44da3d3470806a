#include "routegen/driver.h"

#include <csignal>

#include "routegen/command_line.h"
#include "routegen/configuration.h"
#include "routegen/nodelist.h"
#include "routegen/progress.h"
#include "routegen/route_list.h"
#include "routegen/state.h"
#include "services/file_service.h"
#include "services/linux_host.h"
#include "services/linux_terminal.h"
#include "services/platform.h"
#include "services/program_end.h"

namespace tarnvel {
namespace {

// The run, step by step. It never goes back; the first failure of any step
// ends it with the error report, and what the earlier steps did stays done:
// the old route list is removed before the nodelist is even looked for.
void MainSequence() {
  ReadCommandLine();
  ReadConfiguration();
  RemoveOldRouteList();
  FindNodelist();
  StartProgressScreen();
  OpenNodelist();
  ShowHeader();
  ScanNodelist();
  CloseFile(InputFileNumber);
  ShowCompletion();
  EndProgram();
}

}  // namespace

int RunTarnvel(const std::vector<std::string>& words, HostFileSystem& host, Terminal& terminal) {
  InstallPlatform(Platform{&host, &terminal, words});
  ResetState();
  return RunProgram(MainSequence);
}

// An option word is answered before anything else is set up, so that it
// touches neither a file nor the screen.
int TarnvelMain(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (const std::optional<Text> answer = OptionAnswer(words)) {
    WriteStandardOutput(*answer);
    return 0;
  }
  InstallSignalHandling();
  LinuxHost host;
  LinuxTerminal terminal;
  return RunTarnvel(words, host, terminal);
}

}  // namespace tarnvel
