#include <optional>
#include <string>
#include <vector>

#include "platform/linux_host.h"
#include "platform/linux_process.h"
#include "platform/linux_signals.h"
#include "platform/linux_terminal.h"
#include "routegen/command_line.h"
#include "routegen/driver.h"

namespace {

// The status of every failed run.
constexpr int kFailureStatus = 255;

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
  tarnvel::InstallSignalHandling();
  tarnvel::LinuxHost host;
  tarnvel::LinuxTerminal terminal;
  return tarnvel::RunTarnvel(words, host, terminal);
}
