#pragma once

// What the run writes on standard error: the line of a failed run, the
// notice of a run that waits, the warnings of a run that goes on. A name in
// them may hold any byte (a host file name, a configuration line); the
// sysop's terminal must show each line as text, never take part of it as a
// command.

#include <string_view>

#include "dos/run/text.h"
#include "platform/terminal.h"

namespace tarnvel {

// line with every byte that is not part of a printable character of the
// locale written as \xNN: C0 controls and DEL; C1 controls (0x80 to 0x9F in
// a single-byte character set, U+0080 to U+009F in UTF-8); in UTF-8, every
// byte that is not part of a well-formed character. A backslash stays as it
// is, so a line that holds \xNN already is not changed again.
Text PrintableLine(std::string_view line, bool utf8);

// Every line goes out through these, made printable and ended by a line
// feed; utf8 is whether the locale's character set is UTF-8.
void WriteStderrLine(ErrorStream& errors, bool utf8, std::string_view line);
// The line a failed run ends with, held for a signal that ends the program
// before it is written (ErrorStream::HoldStderrLine).
void HoldStderrLine(ErrorStream& errors, bool utf8, std::string_view line);

}  // namespace tarnvel
