#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/dry_run_host.h"
#include "platform/linux_change_check.h"
#include "platform/linux_host.h"
#include "platform/linux_process.h"
#include "platform/linux_signals.h"
#include "platform/linux_terminal.h"
#include "platform/no_console.h"
#include "routegen/command_line.h"
#include "routegen/driver.h"
#include "routegen/dry_run_account.h"
#include "routegen/run_summary.h"

namespace {

// The status of every failed run.
constexpr int kFailureStatus = 255;

// The whole run over the real host with its changes kept in memory, on a
// terminal that shows nothing; then the account of what it would have done
// on standard output. A dry run takes exactly one configuration file: with
// none, or more, it is given none, and answers as a run without a name does.
int DryRun(const std::vector<std::string>& words, const tarnvel::StandardStreams& streams) {
  std::vector<std::string> file;
  if (words.size() == 2) file.push_back(words[1]);
  tarnvel::InstallSignalHandling();
  tarnvel::LinuxHost linux_host;
  tarnvel::LinuxChangeCheck check;
  tarnvel::DryRunHost host(linux_host, check);
  tarnvel::NoConsole terminal;
  tarnvel::LinuxErrorStream errors;
  tarnvel::RunSummary summary;
  const int status = tarnvel::RunTarnvel(file, host, terminal, terminal, errors, &summary);
  const tarnvel::Text account = tarnvel::DryRunAccount(summary, host, status == 0);
  if (!account.empty() && !tarnvel::WriteAnswer(account, streams)) return kFailureStatus;
  return status;
}

}  // namespace

// std::terminate ends the process through this handler. A run comes here
// only through a fault of the program itself, as an exception out of a
// destructor: every failure it foresees ends at the run's entry point, with
// its report. The C++ runtime's own handler would name the exception's type,
// and for that link its name demangler, 50 KiB that every run would map for
// a message no sysop can act on. This one is linked in its place and gives
// the program's own line on standard error, as the entry point does for an
// unforeseen failure, before the process aborts as it would have.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  const char* what = "terminate called without an active exception";
  if (const std::exception_ptr failure = std::current_exception()) {
    what = "unknown exception";
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& thrown) {
      what = thrown.what();
    } catch (...) {
    }
  }
  const std::string line = std::string("tarnvel: unexpected failure: ") + what + "\n";
  (void)!write(STDERR_FILENO, line.data(), line.size());
  std::abort();
}
}  // namespace __gnu_cxx

// The program on Linux: its standard streams, its signals, its real host and
// terminal, and the words behind its name. An option word is answered
// before any of them but the streams is set up, so that it touches neither
// a file nor the screen.
int main(int argc, char** argv) {
  const tarnvel::StandardStreams streams = tarnvel::OpenClosedStandardStreams();
  if (!streams.ready) return kFailureStatus;
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (const std::optional<tarnvel::Text> answer = tarnvel::OptionAnswer(words)) {
    return tarnvel::WriteAnswer(*answer, streams) ? 0 : kFailureStatus;
  }
  if (tarnvel::AsksForDryRun(words)) return DryRun(words, streams);
  tarnvel::InstallSignalHandling();
  tarnvel::LinuxHost host;
  tarnvel::LinuxTerminal terminal;
  tarnvel::LinuxErrorStream errors;
  return tarnvel::RunTarnvel(words, host, terminal, terminal, errors);
}
