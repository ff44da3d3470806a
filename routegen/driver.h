#pragma once

#include <string>
#include <vector>

namespace tarnvel {

class HostFileSystem;
class Terminal;

// The program on Linux: its real host and terminal, its signals, argv.
int TarnvelMain(int argc, char** argv);

// One whole run on the given platform; gives the exit status.
int RunTarnvel(const std::vector<std::string>& words, HostFileSystem& host, Terminal& terminal);

}  // namespace tarnvel
