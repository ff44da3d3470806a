#pragma once

#include <string>
#include <vector>

namespace tarnvel {

class HostFileSystem;
class Terminal;

// One whole run on the given platform; gives the exit status.
int RunTarnvel(const std::vector<std::string>& words, HostFileSystem& host, Terminal& terminal);

}  // namespace tarnvel
