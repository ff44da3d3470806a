#include "routegen/driver.h"

#include "dos/run_program.h"
#include "routegen/raise_sites.h"
#include "routegen/route_generator.h"

namespace tarnvel {

// The run, step by step. It never goes back; the first failure of any step
// ends it with the error report, and what the earlier steps did stays done:
// the old route list is removed before the nodelist is even looked for.
void RouteGenerator::MainSequence() {
  ReadCommandLine();
  ReadConfiguration();
  RemoveOldRouteList();
  FindNodelist();
  screen_.Start();
  OpenNodelist();
  screen_.ShowHeader(state_.NetworkName);
  ScanNodelist();
  run_.open_files.CloseFile(state_.InputFileNumber, site::kCloseNodelist);
  screen_.ShowCompletion();
  EndProgram(run_);
}

// Every run ends by an exception (the normal end too), which the summary is
// taken on.
int RunTarnvel(const std::vector<std::string>& words, HostFileSystem& host, ConsoleDevice& console,
               Keyboard& keys, ErrorStream& errors, RunSummary* summary) {
  return RunProgram(host, console, keys, errors, words, [summary](RunTime& run) {
    RouteGenerator generator(run);
    try {
      generator.MainSequence();
    } catch (...) {
      if (summary) *summary = generator.summary();
      throw;
    }
  });
}

}  // namespace tarnvel
