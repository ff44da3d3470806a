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
