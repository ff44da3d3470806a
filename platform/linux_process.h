#pragma once

// The process on Linux before a run: its standard descriptors, and the
// answer to an option word.

#include <string_view>

namespace tarnvel {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the run opens takes the place of a standard stream and no report
// or progress line is written into it. False when /dev/null cannot be
// opened; standard error, where it is open, then has a line saying so.
bool OpenClosedStandardStreams();

// Writes an option word's answer to standard output, whole. False when it
// cannot be written, or standard output was closed at start; standard error
// then has a line saying why.
bool WriteAnswer(std::string_view answer);

}  // namespace tarnvel
