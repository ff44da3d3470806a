#pragma once

// The process on Linux before a run: its standard descriptors, and the
// answer to an option word.

#include <string_view>

namespace tarnvel {

// What the process found of its standard streams at start.
struct StandardStreams {
  // False when a closed one could not be given /dev/null; standard error,
  // where it is open, then has a line saying so.
  bool ready = true;
  bool output_was_closed = false;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the run opens takes the place of a standard stream and no report
// or progress line is written into it.
StandardStreams OpenClosedStandardStreams();

// Writes an option word's answer to standard output, whole. False when it
// cannot be written, or standard output was closed at start; standard error
// then has a line saying why.
bool WriteAnswer(std::string_view answer, const StandardStreams& streams);

}  // namespace tarnvel
