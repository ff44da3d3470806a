#pragma once

// The open of a file for writing: looked up by its name, or at once by the
// host entry remembered from the last such open, and opened with the first
// access the host grants, never through a symbolic or hard link, and
// through the run's lock of its directory where it has one. A missing file
// is created.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dos/files/directory_lock.h"
#include "dos/files/file_failure.h"
#include "dos/files/file_opening.h"
#include "dos/files/host_lookup.h"
#include "dos/files/open_files.h"
#include "dos/run/raise_site.h"
#include "dos/run/text.h"
#include "platform/host_fs.h"

namespace tarnvel {

class OutputOpening {
 public:
  // Files are looked up through names and opened through the host, in a
  // locked directory through lock.
  OutputOpening(FileOpening& names, const DirectoryLock& lock, HostFileSystem& host)
      : names_(names), lock_(lock), host_(host) {}

  // Opens the file that the subject's resolved name names with the first
  // of accesses the host grants, creating it when it is missing, into file:
  // its handle, what it may do, its host path and its facts as its handle
  // tells them.
  // The resolved name is of generation (see SameName).
  void Open(FileSubject subject, std::uint64_t generation, std::span<const HostAccess> accesses,
            OutputFile& file, RaiseSite site);
  // Opens the file at the host path of file once more, to read it as it is
  // now, into file's handle: as Open would reach it, but with no look-up,
  // no file created and no failure raised; the host's answer.
  HostStatus OpenToReadAgain(OutputFile& file);

 private:
  // Where a host path is: the directory that holds it, and its name there,
  // which an open through the lock of that directory names.
  struct HostPlace {
    std::string directory;
    std::string name;
  };
  // The host entry of the file last opened for output, by its resolved path.
  struct RememberedEntry {
    Text resolved;
    std::uint64_t generation = 0;
    std::string host_path;
    HostPlace place;
    // The run's lock of the place's directory (kNoLock for none), as it was
    // at the lock's change lock_changes.
    int lock = kNoLock;
    std::uint64_t lock_changes = 0;
  };

  static HostPlace PlaceOf(const std::string& host_path);
  HostStatus OpenAt(const std::string& path, const HostPlace& place, int lock, HostAccess access,
                    bool create, int* handle);
  HostStatus OpenWithAccess(const FileSubject& subject, const std::string& path,
                            const HostPlace& place, int lock, std::span<const HostAccess> accesses,
                            bool create, OutputFile& file, RaiseSite site);
  int RememberedLock();
  HostLookup LookUpForWriting(FileSubject subject, RaiseSite site);
  void CheckOpenedForWriting(const FileSubject& subject, const OutputFile& file, RaiseSite site);
  [[noreturn]] void RefuseOpened(const FileSubject& subject, const OutputFile& file,
                                 RaiseSite site);
  [[noreturn]] void RefuseSymbolicLink(const FileSubject& subject, RaiseSite site);
  [[noreturn]] void FailOpenForWriting(const FileSubject& subject, HostStatus status,
                                       RaiseSite site);
  void RememberEntry(std::string_view resolved, std::uint64_t generation,
                     const std::string& host_path, const HostPlace& place);

  FileOpening& names_;
  const DirectoryLock& lock_;
  HostFileSystem& host_;
  RememberedEntry remembered_entry_;
};

}  // namespace tarnvel
