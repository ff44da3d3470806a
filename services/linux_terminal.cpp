#include "services/linux_terminal.h"

#include <unistd.h>

#include <csignal>

namespace tarnvel {

void InstallSignalHandling() {
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGXFSZ}) std::signal(sig, SIG_IGN);
}
bool LinuxTerminal::StdinIsConsole() { return isatty(0); }
bool LinuxTerminal::StdoutIsConsole() { return isatty(1); }
void LinuxTerminal::WriteStdout(std::string_view bytes) {
  if (write(1, bytes.data(), bytes.size()) < 0) return;
}
void LinuxTerminal::AwaitKey() {
  char c;
  if (read(0, &c, 1) < 0) return;
}

}  // namespace tarnvel
