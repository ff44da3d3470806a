#pragma once

#include <string>
#include <vector>

#include "dos/run/text.h"

namespace tarnvel {

// The command line text of the words behind the program's name, as the host
// passed them: joined by single blanks, leading blanks skipped, cut at the
// first CR or NUL, a..z in capitals.
Text CommandLineText(const std::vector<std::string>& words);

}  // namespace tarnvel
