#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/run/text.h"

namespace tarnvel {

// How to start the program, in one line: the hint of a run started without
// a configuration file name.
inline constexpr std::string_view kUsageLine = "usage: tarnvel CONFIG-FILE (see tarnvel --help)";

// The answer to a command line that is exactly one option word: the usage
// text for --help or -h, "tarnvel <version>" for --version or -V, each with
// its line end. Empty for any other command line, which names a
// configuration file (one named like an option is given as ./--help).
std::optional<Text> OptionAnswer(const std::vector<std::string>& words);

// Whether the words ask for a dry run: the first is --dry-run or -n, and the
// one after it names the configuration file (one named like an option is
// given as ./-n).
bool AsksForDryRun(const std::vector<std::string>& words);

}  // namespace tarnvel
