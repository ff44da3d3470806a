#pragma once

// The entry point of the run-time and the two ends of a run: the normal end,
// and the end after a run error with its report.

#include <functional>
#include <string>
#include <vector>

#include "dos/run_time.h"

namespace tarnvel {

// Texts are the only thing the program allocates as it goes: running out of
// memory is running out of string space, wherever it happens, and is
// reported at this site.
inline constexpr RaiseSite kOutOfStringSpaceSite{"run-time.string-space"};

using MainSequence = std::function<void(RunTime&)>;

// The normal end: every file closed, the console put back, nothing written
// but the run's warnings on standard error, exit status 0.
[[noreturn]] void EndProgram(RunTime& run);

// Makes the run-time of a run over host, the console and its keys, and
// standard error, with the words behind the program's name, runs main_sequence on it to one of its
// ends and gives the exit status: 0 after EndProgram, 255 after the error report of a run error,
// and 255 too after a failure the program has no error number for (the terminal put back and one
// line on standard error).
int RunProgram(HostFileSystem& host, ConsoleDevice& console, Keyboard& keys, ErrorStream& errors,
               const std::vector<std::string>& words, const MainSequence& main_sequence);

}  // namespace tarnvel
