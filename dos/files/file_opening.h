#pragma once

// What the line input and the output ask of the run's names when they open
// a file, before and beside what they ask of the host themselves.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "dos/files/file_failure.h"
#include "dos/files/host_errors.h"
#include "dos/files/host_lookup.h"
#include "dos/files/open_files.h"
#include "dos/run/raise_site.h"

namespace tarnvel {

class FileOpening {
 public:
  virtual ~FileOpening() = default;

  // The checks that every open makes before it asks the host, in their
  // order, the last that no file of the run open in one of in_conflict has
  // the same name: the resolved name, good until the next name is resolved.
  virtual std::string_view CheckOpen(std::string_view name, int number,
                                     std::initializer_list<FileMode> in_conflict,
                                     RaiseSite site) = 0;
  // The generation of the resolved name that CheckOpen gave last (see
  // SameName), as long as it is good.
  virtual std::uint64_t ResolvedGeneration() const = 0;
  // The host entry of the subject's resolved name. A look-up that fails
  // ends the run as action says, except for a missing file to write: that is
  // created where the look-up's host_path says.
  virtual HostLookup LookUp(const FileSubject& subject, HostAction action, RaiseSite site) = 0;
};

}  // namespace tarnvel
