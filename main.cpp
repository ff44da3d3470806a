#include <string>
#include <vector>

#include "routegen/driver.h"
#include "services/linux_host.h"
#include "services/linux_terminal.h"

// The program on Linux: its signals, its real host and terminal, and the
// words behind its name.
int main(int argc, char** argv) {
  tarnvel::InstallSignalHandling();
  tarnvel::LinuxHost host;
  tarnvel::LinuxTerminal terminal;
  return tarnvel::RunTarnvel(std::vector<std::string>(argv + 1, argv + argc), host, terminal);
}
