#pragma once

// The console side of a run: the four display operations of the progress
// screen and the plain character output that the error report uses.

#include <string_view>

#include "services/call_site.h"

namespace tarnvel {

// Called once at the start of a run: the display state starts afresh.
void ResetConsole();
// Plain character output, as the error report writes it: to standard output
// when it is not the console; otherwise at the display cursor, keeping the
// colours of the cells it lands in.
void WritePlain(std::string_view bytes);
// At either end of a run: the cursor shown again at the display cursor and
// the colours put back for the shell.
void RestoreConsole();

}  // namespace tarnvel
