#pragma once

// Name resolution: the full DOS path that a name stands for, formed before
// any open, search or deletion. Two names concern the same file when their
// resolved paths are equal.

#include <string_view>

#include "services/dos_names.h"
#include "services/text.h"

namespace tarnvel {

class HostFileSystem;

// Resolves name with the current drive (C:) and the current directory of its
// drive, "." and "..", capitals, the component checks and the 129-character
// limit. The result is "D:\DIR\NAME.EXT" or, for a network name,
// "\\SERVER\DIR\NAME.EXT", always with backslashes. Raises 64 "Bad file name"
// for a name that breaks a rule and 68 "Device unavailable" for a drive that
// does not exist or whose current directory cannot be read. wildcards says
// whether "*" and "?" may stand in the last component.
Text ResolveName(HostFileSystem& host, std::string_view name, Wildcards wildcards,
                 CallSite where = CallSite::current());

}  // namespace tarnvel
