#pragma once

// The deletion of a file by its name: only ever the one file named, never
// one the run has open, a hidden one or anything but an ordinary file.

#include <string>
#include <string_view>

#include "dos/files/file_names.h"
#include "dos/files/open_files.h"
#include "dos/run/raise_site.h"
#include "dos/run/text.h"
#include "platform/host_fs.h"

namespace tarnvel {

// The entry a deletion removed, described as it was itself: a symbolic
// link is removed, not the file it leads to.
struct Deletion {
  Text resolved;
  std::string host_path;
  HostInfo entry;
};

class FileDeletion {
 public:
  // The name is resolved and looked up through files; a file the run has
  // open in open is not deleted.
  FileDeletion(HostFileSystem& host, FileNames& files, const OpenFiles& open)
      : host_(host), files_(files), open_(open) {}

  Deletion DeleteFile(std::string_view name, RaiseSite site);

 private:
  HostFileSystem& host_;
  FileNames& files_;
  const OpenFiles& open_;
};

}  // namespace tarnvel
