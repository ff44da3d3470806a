#pragma once

// The platform a run works on: the host file system, the terminal and the
// command line text. Given to the run when it starts (StartRun); the services
// reach it through these accessors.

#include <string>
#include <vector>

#include "dos/text.h"

namespace tarnvel {

class HostFileSystem;
class Terminal;

struct Platform {
  HostFileSystem* host = nullptr;
  Terminal* terminal = nullptr;
  // The words behind the program's name, as the host passed them.
  std::vector<std::string> words;
};

HostFileSystem& Host();
Terminal& Term();

// The command line text: the words joined by single blanks, leading blanks
// skipped, cut at the first CR or NUL, a..z in capitals.
Text CommandLineText();

}  // namespace tarnvel
