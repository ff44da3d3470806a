#pragma once

// A host file system held in memory, for tests: a tree of directories,
// regular files, byte streams (FIFOs and character devices), sockets and
// dangling links, with drive mappings, a working directory and directory
// locks. It answers like Linux for a user who is not root: opening a
// read-only file for writing is refused. Faults (a full disk, no handles
// left, short reads, failed calls, a lock held by another run) are made by a
// FaultyHost over it (testing/faulty_host.h).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host_fs.h"

namespace tarnvel {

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
  HostStatus Append(int handle, const char* bytes, std::size_t count,
                    std::size_t* written) override;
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
  Place Walk(const std::string& path) const;
  // An open of the entry a walk found (or of a new one in its directory).
  HostStatus OpenPlace(Place place, const std::string& name, HostAccess access, bool create,
                       int* handle);
  // Writes at offset.
  HostStatus WriteNode(Node& node, std::int64_t offset, const char* bytes, std::size_t count,
                       std::size_t* written);
  static void DescribeNode(const Node& node, HostInfo* info);
  // The bytes of a regular file from offset on, at most count.
  static std::size_t CopyOut(const Node& node, std::int64_t offset, char* buffer,
                             std::size_t count);
  Node& Add(const std::string& path, Kind kind);
  std::shared_ptr<Node> NewNode(const std::string& name);
  OpenFile* FindHandle(int handle);
  // A lock holds a handle of its own, as on Linux: the smallest free one.
  int FreeHandle() const;

  std::shared_ptr<Node> root_;
  std::map<char, std::string> drives_;
  std::string working_directory_ = "/";
  std::map<int, OpenFile> open_files_;
  std::map<int, std::shared_ptr<Node>> locks_;
  std::uint64_t last_inode_ = 1;
};

}  // namespace tarnvel
