#pragma once

// The lock of the directory a run writes in, held from before its search
// for the old file to the run's end, so that the other runs of the program
// that write there take turns with it; a run that has to wait tells the
// sysop on standard error.

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/files/file_names.h"
#include "dos/run/shown_names.h"
#include "dos/run/text.h"
#include "platform/host_fs.h"
#include "platform/terminal.h"

namespace tarnvel {

class DirectoryLock {
 public:
  // Standard error tells the sysop at once when a run has to wait for
  // another, with the file it waits to write found through files; names
  // says how the names in what it is told are shown.
  DirectoryLock(HostFileSystem& host, ErrorStream& errors, ShownNames names, FileNames& files)
      : host_(host), errors_(errors), names_(names), files_(files) {}
  ~DirectoryLock() { Release(); }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Locks host_directory, where the run goes on to write resolved, until
  // the run ends (waiting, with a line on standard error, for another run
  // that holds it). A run takes the lock once.
  void LockForTheRun(const std::string& host_directory, const Text& resolved);
  // At either end of a run: the lock goes.
  void Release();
  // The lock when host_directory is the locked directory, else kNoLock: a
  // file written there is opened through the lock's handle.
  int Holding(std::string_view host_directory) const;
  // Counts the changes of the lock, taken or gone: what Holding tells of a
  // directory stays as it was while the count stays.
  std::uint64_t Changes() const { return changes_; }

 private:
  HostFileSystem& host_;
  ErrorStream& errors_;
  const ShownNames names_;
  FileNames& files_;
  // The lock, kNoLock for none, and its directory's host path.
  int lock_ = kNoLock;
  std::string locked_directory_;
  std::uint64_t changes_ = 0;
};

}  // namespace tarnvel
