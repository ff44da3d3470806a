#pragma once

// The pieces the warnings are written with: names and nodelist text as the
// diagnostic line shows them, and counted things.

#include <string_view>

#include "dos/run/shown_names.h"
#include "dos/run/text.h"

namespace tarnvel {

// A DOS name, with its host path in brackets where one is known.
Text ShownFile(const ShownNames& names, std::string_view dos_name, std::string_view host_path);
// The start of a nodelist line in quotes, enough to find it in the file.
Text ShownLineStart(const ShownNames& names, std::string_view line);
// "1 route line" or "3 route lines".
Text Counted(long count, std::string_view one, std::string_view many);

}  // namespace tarnvel
