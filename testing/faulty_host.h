#pragma once

// A host that wraps another and makes it fail, for tests: failures injected
// into chosen calls, a disk that fills up, a limit on open handles, short
// reads, and directory locks held by other runs. Every other answer is the
// wrapped host's own, so the same faults apply over the in-memory host and
// over the Linux one.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/forwarding_host.h"
#include "platform/host_fs.h"

namespace tarnvel {

enum class HostOp {
  kStat,  // Stat and StatLink
  kList,
  kOpen,   // Open and OpenUnfollowed
  kRead,   // Read and ReadAt
  kWrite,  // WriteAt and Append
  kDescribe,
  kTruncate,
  kClose,
  kRemove,
  kLock
};

class FaultyHost : public ForwardingHost {
 public:
  explicit FaultyHost(HostFileSystem& target) : ForwardingHost(target), target_(target) {}

  // The occurrence-th call of op from now on (1 for the next) fails with
  // error and does nothing, except that a failed Close still releases its
  // handle.
  void FailOperation(HostOp op, int occurrence, int error);
  // Calls of op made so far, failed ones included.
  int OperationCount(HostOp op) const;
  // Free bytes from now on: a write that would grow a regular file beyond
  // them writes what fits and reports the short count (ENOSPC when nothing
  // fits). Overwriting costs nothing, and creating a file always works.
  // Unlimited until set.
  void SetDiskSpace(std::int64_t bytes_free);
  // Opens (and locks, which hold a handle too) beyond n handles at once
  // through this host fail with EMFILE.
  void SetMaxOpenHandles(int n);
  // Each read of a regular file delivers at most n bytes, as a network file
  // system may.
  void SetReadLimit(std::size_t n);
  // Another run holds the lock of the directory at path, for held_for from
  // the next LockDirectory on: a wait of a second gives EWOULDBLOCK when
  // that is a second or more, and a wait until it is free always ends with
  // the lock, the other run done.
  void LockElsewhere(const std::string& path, std::chrono::milliseconds held_for);
  // Whether a lock taken through this host is held on the directory at path.
  bool IsLocked(const std::string& path);

  HostStatus Stat(const std::string& path, HostInfo* info) override;
  HostStatus StatLink(const std::string& path, HostInfo* info) override;
  HostStatus ListDirectory(const std::string& path, std::vector<std::string>* names) override;
  HostStatus Open(const std::string& path, HostAccess access, bool create, int* handle) override;
  HostStatus OpenUnfollowed(int lock, const std::string& name, HostAccess access, bool create,
                            int* handle) override;
  HostStatus Read(int handle, char* buffer, std::size_t count, std::size_t* got) override;
  HostStatus ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t count,
                    std::size_t* got) override;
  HostStatus WriteAt(int handle, std::int64_t offset, const char* bytes, std::size_t count,
                     std::size_t* written) override;
  HostStatus Append(int handle, const char* bytes, std::size_t count,
                    std::size_t* written) override;
  HostStatus Describe(int handle, HostInfo* info) override;
  HostStatus Truncate(int handle, std::int64_t length) override;
  HostStatus Close(int handle) override;
  HostStatus Remove(const std::string& path) override;
  HostStatus LockDirectory(const std::string& path, LockWait wait, int* lock) override;
  void Unlock(int lock) override;

 private:
  using Identity = std::pair<std::uint64_t, std::uint64_t>;  // device and inode
  struct Failure {
    HostOp op;
    int call;  // the OperationCount at which it strikes
    int error;
  };

  // Counts the call of op; the injected error when this call must fail.
  int Fails(HostOp op);
  bool HandlesLeft() const;
  // The file's size when handle is a regular file, asked of the wrapped host
  // so that no call of the test's is counted.
  std::optional<std::int64_t> RegularSize(int handle);
  // How many of count bytes at offset the disk takes (ENOSPC when none of
  // them fits); the cost of what was written is taken by Spend.
  HostStatus Fitting(int handle, std::int64_t offset, std::int64_t size, std::size_t* count);
  void Spend(std::int64_t offset, std::int64_t size, std::size_t written);
  std::optional<Identity> DirectoryAt(const std::string& path);

  HostFileSystem& target_;
  std::map<HostOp, int> counts_;
  std::vector<Failure> failures_;
  std::optional<std::int64_t> disk_free_;
  std::optional<int> max_open_handles_;
  std::size_t read_limit_ = SIZE_MAX;
  std::set<int> open_handles_;
  std::map<int, Identity> locks_;
  std::map<Identity, std::chrono::milliseconds> held_elsewhere_;
};

}  // namespace tarnvel
