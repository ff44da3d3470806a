#pragma once

// The host file system, as narrow as the program needs it. The program's DOS
// view of names (drives, 8.3 forms, capitals) is built above this interface
// and is the same for every host; a host only answers for host paths.
//
// Every operation gives the host's answer: 0 for success or the errno the
// host failed with. The file service turns that answer into the program's
// error number, which depends on the operation that met it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnvel {

using HostStatus = int;

enum class HostKind {
  kRegular,
  kDirectory,
  kCharDevice,
  kBlockDevice,
  kFifo,
  kSocket,
  kSymbolicLink,  // only where the link itself is described
  kOther
};

struct HostInfo {
  HostKind kind = HostKind::kOther;
  bool owner_writable = false;
  std::int64_t size = 0;
  // How many names the file has: a route list with a second one (a hard
  // link) would write into a file that lives elsewhere too.
  std::uint64_t links = 1;
  // The user who owns the entry.
  std::uint32_t owner = 0;
  // A directory that is sticky and writable by others, as /tmp is: anyone
  // can put an entry there, so an entry of a third user is none of ours.
  bool shared_sticky = false;
  // Which file it is: two names lead to the same file when both agree.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

enum class HostAccess { kRead, kReadWrite, kWrite };

// The lock argument of OpenUnfollowed when the run holds no directory lock.
inline constexpr int kNoLock = -1;

// How long a lock that another holder keeps is waited for: about a second
// (then EWOULDBLOCK), or until it is free.
enum class LockWait { kASecond, kUntilFree };

class HostFileSystem {
 public:
  virtual ~HostFileSystem() = default;

  // The host directory that a drive letter (A..Z) maps to, or the empty
  // string when the letter names no drive.
  virtual std::string DriveRoot(char letter) = 0;
  // The drive map's own text for a letter (A..Z), as the sysop set it, or
  // none when it is not set: why DriveRoot gives no directory is told from
  // it.
  virtual std::optional<std::string> DriveMapping(char letter) = 0;
  // The process's working directory, as an absolute host path.
  virtual std::string WorkingDirectory() = 0;
  // The user the run acts as (the effective user).
  virtual std::uint32_t UserId() = 0;

  // Facts about the entry at path, symbolic links followed.
  virtual HostStatus Stat(const std::string& path, HostInfo* info) = 0;
  // Facts about the entry at path itself: a symbolic link as the last
  // component is described as a link (kind kSymbolicLink), not followed.
  virtual HostStatus StatLink(const std::string& path, HostInfo* info) = 0;
  // The names in a directory in the host's own order, without "." and "..".
  virtual HostStatus ListDirectory(const std::string& path, std::vector<std::string>* names) = 0;

  // Opens path with the access asked; with create, a missing file is created
  // empty first. Every open is deny-none.
  virtual HostStatus Open(const std::string& path, HostAccess access, bool create, int* handle) = 0;
  // Opens a file that the program writes, as Open does, but never through a
  // symbolic link as its last component (ELOOP): with a lock of
  // LockDirectory, name is a name in that directory, reached through the
  // lock's own handle, so that a directory swapped in the path meanwhile
  // changes nothing; with kNoLock, name is a whole path.
  virtual HostStatus OpenUnfollowed(int lock, const std::string& name, HostAccess access,
                                    bool create, int* handle) = 0;
  // Reads from the file pointer on; got is 0 at the end.
  virtual HostStatus Read(int handle, char* buffer, std::size_t count, std::size_t* got) = 0;
  // Reads from offset without moving the file pointer; got may fall short of
  // count before the end, as on a network file system.
  virtual HostStatus ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t count,
                            std::size_t* got) = 0;
  // Writes at offset (past the end is allowed) until all bytes are in or the
  // host takes no more.
  virtual HostStatus WriteAt(int handle, std::int64_t offset, const char* bytes, std::size_t count,
                             std::size_t* written) = 0;
  // Writes at the end of the file as it is at that moment, whatever another
  // program did to it since it was opened, until all bytes are in or the
  // host takes no more.
  virtual HostStatus Append(int handle, const char* bytes, std::size_t count,
                            std::size_t* written) = 0;
  // Facts about the open file, as Stat gives them for its path.
  virtual HostStatus Describe(int handle, HostInfo* info) = 0;
  virtual HostStatus Truncate(int handle, std::int64_t length) = 0;
  virtual HostStatus Close(int handle) = 0;
  virtual HostStatus Remove(const std::string& path) = 0;

  // Takes the exclusive advisory lock of the directory at path, which every
  // run of the program that writes a file there takes too; another holder
  // is waited for as wait says. The lock is held until Unlock, or until the
  // process ends. A missing directory is ENOENT (ENOTDIR for a file).
  virtual HostStatus LockDirectory(const std::string& path, LockWait wait, int* lock) = 0;
  virtual void Unlock(int lock) = 0;
};

}  // namespace tarnvel
