#pragma once

// A host file system held in memory, for tests: a tree of directories,
// regular files, byte streams (FIFOs and character devices), sockets and
// dangling links, with drive mappings, a working directory, a disk size, a
// handle limit, directory locks held by other runs and failures injected
// into chosen calls. It answers like Linux for a user who is not root:
// opening a read-only file for writing is refused.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_fs.h"

namespace tarnvel {

enum class HostOp {
  kStat,
  kList,
  kOpen,
  kRead,  // Read and ReadAt
  kWrite,
  kDescribe,
  kTruncate,
  kClose,
  kRemove,
  kLock
};

class MemoryHost : public HostFileSystem {
 public:
  MemoryHost();

  // Paths are absolute host paths ("/srv/fido/NODELIST.123"). Each Add
  // creates the missing parent directories; entries are listed in the order
  // they were added. Adding a file over an existing file replaces its bytes.
  void AddDirectory(const std::string& path);
  void AddFile(const std::string& path, std::string bytes, bool writable = true);
  // A stream of bytes that Read delivers once, as a pipe does; a positioned
  // read or write is ESPIPE.
  void AddFifo(const std::string& path, std::string bytes);
  // A stream as well, but one that ignores positions as /dev/null does: a
  // positioned read takes from the stream as Read does, and a write takes
  // every byte and keeps none.
  void AddCharDevice(const std::string& path, std::string bytes);
  // Listed and seen by Stat, but an open of it is ENXIO.
  void AddSocket(const std::string& path);
  // Listed in its directory, but Stat and Open find nothing behind it.
  void AddDanglingLink(const std::string& path);
  // Takes an entry away, a directory with all it holds, as another program
  // may while a run goes on.
  void Discard(const std::string& path);

  // The bytes of a regular file; empty when path is no regular file.
  std::optional<std::string> Contents(const std::string& path) const;
  // Whether any entry (a dangling link too) has this path.
  bool Exists(const std::string& path) const;

  // C maps to "/" until mapped otherwise. A root that is not a directory
  // (when DriveRoot is asked) makes the drive absent, "" too, as an empty
  // mapping does on Linux.
  // Every entry belongs to the host's user until given to another; a
  // directory can be made sticky and writable by others, as /tmp is.
  void SetOwner(const std::string& path, std::uint32_t owner);
  void MakeSharedSticky(const std::string& path);
  // The names a file has, as a hard link to it elsewhere would make them.
  void SetLinkCount(const std::string& path, std::uint64_t links);

  void MapDrive(char letter, std::string root);
  void SetWorkingDirectory(std::string path);  // "/" until set
  int OpenHandleCount() const;

  // The occurrence-th call of op from now on (1 for the next) fails with
  // error and does nothing, except that a failed Close still releases its
  // handle.
  void FailOperation(HostOp op, int occurrence, int error);
  // Calls of op made so far, failed ones included.
  int OperationCount(HostOp op) const;
  // Free bytes from now on: a write that would grow the files beyond them
  // writes what fits and reports the short count (ENOSPC when nothing
  // fits). Creating a file always works. Unlimited until set.
  void SetDiskSpace(std::int64_t bytes_free);
  // Opens beyond n handles at once fail with EMFILE.
  void SetMaxOpenHandles(int n);
  // Each read of a regular file delivers at most n bytes, as a network file
  // system may.
  void SetReadLimit(std::size_t n);
  // Another run holds the lock of the directory at path, for held_for from
  // the next LockDirectory on: a wait of a second gives EWOULDBLOCK when
  // that is a second or more, and a wait until it is free always ends with
  // the lock, the other run done.
  void LockElsewhere(const std::string& path, std::chrono::milliseconds held_for);
  // Whether this host has a lock held on the directory at path.
  bool IsLocked(const std::string& path) const;

  std::string DriveRoot(char letter) override;
  std::optional<std::string> DriveMapping(char letter) override;
  std::string WorkingDirectory() override;
  std::uint32_t UserId() override;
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
  HostStatus Append(int handle, const char* bytes, std::size_t count, std::size_t* written,
                    std::int64_t* end) override;
  HostStatus Describe(int handle, HostInfo* info) override;
  HostStatus Truncate(int handle, std::int64_t length) override;
  HostStatus Close(int handle) override;
  HostStatus Remove(const std::string& path) override;
  HostStatus LockDirectory(const std::string& path, LockWait wait, int* lock) override;
  void Unlock(int lock) override;

 private:
  static constexpr std::uint32_t kUser = 1000;
  enum class Kind { kDirectory, kRegular, kFifo, kCharDevice, kSocket, kDanglingLink };
  struct Node {
    std::string name;
    Kind kind = Kind::kDirectory;
    std::string bytes;  // a file's contents, or what a stream has left to deliver
    bool writable = true;
    std::uint32_t owner = kUser;
    bool shared_sticky = false;
    std::uint64_t links = 1;
    std::uint64_t inode = 0;
    std::vector<std::shared_ptr<Node>> children;  // in listing order
    // How long another run goes on holding the directory's lock.
    std::chrono::milliseconds held_elsewhere{0};
  };
  // Where a path leads: its directory and its entry (null when missing), or
  // the errno of a walk that cannot get there.
  struct Place {
    HostStatus status = 0;
    Node* directory = nullptr;
    std::shared_ptr<Node> node;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;  // kept alive when the entry is removed
    HostAccess access;
    std::int64_t position = 0;
  };
  struct Failure {
    HostOp op;
    int call;  // the OperationCount at which it strikes
    int error;
  };

  Place Walk(const std::string& path) const;
  // An open of the entry a walk found (or of a new one in its directory).
  HostStatus OpenPlace(Place place, const std::string& name, HostAccess access, bool create,
                       int* handle);
  // Writes at offset, as much as the disk space lets in.
  HostStatus WriteNode(Node& node, std::int64_t offset, const char* bytes, std::size_t count,
                       std::size_t* written);
  static void DescribeNode(const Node& node, HostInfo* info);
  // The bytes of a regular file from offset on, at most count and the read limit.
  std::size_t CopyOut(const Node& node, std::int64_t offset, char* buffer, std::size_t count) const;
  Node& Add(const std::string& path, Kind kind);
  std::shared_ptr<Node> NewNode(const std::string& name);
  // Counts the call of op; the injected error when this call must fail.
  int Fails(HostOp op);
  OpenFile* FindHandle(int handle);
  // A lock holds a handle of its own, as on Linux: the smallest free one.
  int FreeHandle() const;

  std::shared_ptr<Node> root_;
  std::map<char, std::string> drives_;
  std::string working_directory_ = "/";
  std::map<int, OpenFile> open_files_;
  std::map<int, std::shared_ptr<Node>> locks_;
  std::map<HostOp, int> counts_;
  std::vector<Failure> failures_;
  std::optional<std::int64_t> disk_free_;
  int max_open_handles_ = 1000;
  std::size_t read_limit_ = SIZE_MAX;
  std::uint64_t last_inode_ = 1;
};

}  // namespace tarnvel
