#pragma once

#include <string>
#include <vector>

namespace tarnvel {

class ConsoleDevice;
class ErrorStream;
class HostFileSystem;
class Keyboard;
struct RunSummary;

// One whole run on the given platform; gives the exit status. With a
// summary, what the run did with its files is left there when it ends,
// however it ends.
int RunTarnvel(const std::vector<std::string>& words, HostFileSystem& host, ConsoleDevice& console,
               Keyboard& keys, ErrorStream& errors, RunSummary* summary = nullptr);

}  // namespace tarnvel
