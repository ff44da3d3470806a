#pragma once

// The search of a directory for the first ordinary file that matches a
// pattern, and what else the search saw; before writing, inside the lock of
// the directory.

#include <string>
#include <string_view>
#include <vector>

#include "dos/files/directory_lock.h"
#include "dos/files/file_names.h"
#include "dos/files/search_result.h"
#include "dos/run/raise_site.h"
#include "platform/host_fs.h"

namespace tarnvel {

class DirectorySearch {
 public:
  // The patterns are resolved and their directories looked up through
  // files; a search before writing takes lock.
  DirectorySearch(HostFileSystem& host, FileNames& files, DirectoryLock& lock)
      : host_(host), files_(files), lock_(lock) {}

  // The first ordinary file that matches pattern, and what else the
  // search saw.
  SearchResult SearchDirectory(std::string_view pattern, RaiseSite site);
  // The same search in a directory the run goes on to write in: first the
  // directory is locked for the run. The search stops at the first file it
  // finds.
  SearchResult SearchDirectoryForWriting(std::string_view pattern, RaiseSite site);

 private:
  SearchResult Search(std::string_view pattern, bool for_writing, RaiseSite site);
  bool IsOrdinaryFile(const HostInfo& directory_info, const std::string& path);
  std::vector<LookAlike> LookAlikes(const std::string& host_directory,
                                    const std::vector<std::string>& names,
                                    const std::vector<std::string>& passed_over,
                                    std::string_view pattern);

  HostFileSystem& host_;
  FileNames& files_;
  DirectoryLock& lock_;
};

}  // namespace tarnvel
