#pragma once

#include <string>
#include <vector>

namespace tarnvel {

class HostFileSystem;
class Terminal;
struct RunSummary;

// One whole run on the given platform; gives the exit status. With a
// summary, what the run did with its files is left there when it ends,
// however it ends.
int RunTarnvel(const std::vector<std::string>& words, HostFileSystem& host, Terminal& terminal,
               RunSummary* summary = nullptr);

}  // namespace tarnvel
