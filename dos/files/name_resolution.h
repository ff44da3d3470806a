#pragma once

// Name resolution: the full DOS path that a name stands for, formed before
// any open, search or deletion. Two names concern the same file when their
// resolved paths are equal.

#include <cstddef>
#include <string_view>

#include "dos/files/dos_names.h"
#include "dos/run/raise_site.h"
#include "dos/run/text.h"

namespace tarnvel {

class HostFileSystem;
struct ShortNameMemo;
struct ShownNames;

// Resolves name with the current drive (C:) and the current directory of its
// drive, "." and "..", capitals, the component checks and the 129-character
// limit. The result is "D:\DIR\NAME.EXT" or, for a network name (two leading
// separators of either kind), "\\SERVER\DIR\NAME.EXT", always with
// backslashes. Both \ and / separate; repeated separators count as one; a
// name ending in a separator names the directory itself ("C:\WORK\" is
// C:\WORK) and the root is "C:\". A network name needs a server, and ".."
// cannot climb above it.
//
// Raises 68 "Device unavailable" for a drive that does not exist (checked
// first) or, for a relative name only, a current directory that cannot be
// read (the working directory is gone, or a directory on its way cannot be
// listed to give a component its short name); 64 "Bad file name" for a name
// that breaks a rule; the error tells the name and why, with names as
// names shows them. wildcards says whether "*" and "?" may stand in the
// last component; elsewhere they are always refused. short_names keeps the
// short names given in the working directory's path for the run's next
// names; without it they are given afresh.
//
// working_components, where given, is told how many leading components of
// the result are the working directory's: those of a name resolved against
// the current directory, when no ".." took any of them off; 0 for any other
// name. A look-up starts from the working directory for those, since its
// DOS components may name a sibling of the same DOS form as well.
Text ResolveName(HostFileSystem& host, const ShownNames& names, std::string_view name,
                 Wildcards wildcards, ShortNameMemo* short_names, RaiseSite site,
                 std::size_t* working_components = nullptr);

}  // namespace tarnvel
