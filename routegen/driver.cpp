#include "routegen/driver.h"

#include "dos/file_service.h"
#include "dos/platform.h"
#include "dos/run_program.h"
#include "routegen/command_line.h"
#include "routegen/configuration.h"
#include "routegen/nodelist.h"
#include "routegen/progress.h"
#include "routegen/route_list.h"
#include "routegen/state.h"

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
  ResetState();
  return RunProgram(Platform{&host, &terminal, words}, MainSequence);
}

}  // namespace tarnvel
