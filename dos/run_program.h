#pragma once

// The two ends of a run: the normal end, and the end after a run error with
// its report.

namespace tarnvel {

struct Platform;

// The normal end: every file closed, nothing written, exit status 0.
[[noreturn]] void EndProgram();

// Runs the program's main sequence on platform, in a fresh run context, to
// one of its ends and gives the exit status: 0 after EndProgram, 255 after the error report of a
// run error, and 255 too after a failure the program has no error number for (the terminal put back
// and one line on standard error).
int RunProgram(const Platform& platform, void (*main_sequence)());

}  // namespace tarnvel
