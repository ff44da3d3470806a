#include "dos/files/directory_lock.h"

#include <cerrno>

#include "dos/run/diagnostic_line.h"
#include "dos/run/stderr_line.h"

namespace tarnvel {

// Runs that write in one directory take turns: the run that comes first
// holds the lock from before its search for the old file to its end, so
// that no other run deletes or appends there in between; a run that has to
// wait says so once. A directory that cannot be
// locked (not readable, or on a file system without locks) is written
// unlocked, as it always was: what keeps it from being read is told by the
// search that follows, in its own words.
void DirectoryLock::LockForTheRun(const std::string& host_directory, const Text& resolved) {
  if (lock_ != kNoLock) return;
  int lock = -1;
  HostStatus status = host_.LockDirectory(host_directory, LockWait::kASecond, &lock);
  if (status == EWOULDBLOCK) {
    const HostLookup file = files_.LookUpEntry(resolved);
    const bool placed = file.status == 0 || file.status == ENOENT;
    WriteStderrLine(errors_, names_.utf8,
                    NoticeLine(names_, "waiting for another run writing", resolved,
                               placed ? file.host_path : host_directory));
    status = host_.LockDirectory(host_directory, LockWait::kUntilFree, &lock);
  }
  if (status == 0) {
    lock_ = lock;
    locked_directory_ = host_directory;
    ++changes_;
  }
}

void DirectoryLock::Release() {
  if (lock_ != kNoLock) host_.Unlock(lock_);
  lock_ = kNoLock;
  locked_directory_.clear();
  ++changes_;
}

int DirectoryLock::Holding(std::string_view host_directory) const {
  return lock_ != kNoLock && host_directory == locked_directory_ ? lock_ : kNoLock;
}

}  // namespace tarnvel
