/*
 * Sends plain output straight to the terminal's standard output; reset and restore do nothing.
 */
#include "services/console.h"

#include "services/platform.h"
#include "services/terminal.h"

namespace tarnvel {

void ResetConsole() {}

void WritePlain(std::string_view bytes) { Term().WriteStdout(bytes); }

void RestoreConsole() {}

}  // namespace tarnvel
