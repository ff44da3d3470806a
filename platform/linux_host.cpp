#include "platform/linux_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace tarnvel {
namespace {

// Positions up to 2 GiB and the check of the largest one must work as on a
// 64-bit host: the build asks for 64-bit file offsets on every target.
static_assert(sizeof(off_t) == 8, "off_t must be 64 bits wide (_FILE_OFFSET_BITS=64)");

// A call that a signal interrupted is made again: a stop and a continue, or
// any handler that does not restart calls, never turns into a failed look-up.
template <typename Call>
auto Retried(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

HostKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return HostKind::kRegular;
  if (S_ISDIR(mode)) return HostKind::kDirectory;
  if (S_ISCHR(mode)) return HostKind::kCharDevice;
  if (S_ISBLK(mode)) return HostKind::kBlockDevice;
  if (S_ISFIFO(mode)) return HostKind::kFifo;
  if (S_ISSOCK(mode)) return HostKind::kSocket;
  if (S_ISLNK(mode)) return HostKind::kSymbolicLink;
  return HostKind::kOther;
}

// Asks for the type, the mode, the size, the owner, the links and the
// identity only. Asking for the times too
// would mark them as seen, and the next write to the file would then need a
// fine-grained time stamp and a write of its inode: a cost on every route
// line where a file system keeps multigrain time stamps.
HostStatus StatEntry(int directory, const char* path, int flags, HostInfo* info) {
  struct statx st;
  if (Retried([&] {
        return statx(directory, path, flags,
                     STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_UID | STATX_NLINK | STATX_INO,
                     &st);
      }) != 0) {
    return errno;
  }
  info->kind = KindOf(st.stx_mode);
  info->owner_writable = (st.stx_mode & S_IWUSR) != 0;
  info->size = static_cast<std::int64_t>(st.stx_size);
  info->links = st.stx_nlink;
  info->owner = st.stx_uid;
  constexpr unsigned kSharedSticky = S_IFDIR | S_ISVTX | S_IWOTH;  // a directory, sticky, o+w
  info->shared_sticky = (st.stx_mode & (S_IFMT | S_ISVTX | S_IWOTH)) == kSharedSticky;
  // Only ever compared with another entry's: the major and minor numbers
  // side by side name the device as well as makedev's shuffle of them.
  info->device = (std::uint64_t{st.stx_dev_major} << 32) | st.stx_dev_minor;
  info->inode = st.stx_ino;
  return 0;
}

// The canonical form of path when it is an existing directory, else empty.
// Canonical, so that the working directory (which getcwd gives without
// symbolic links) can be placed inside it.
std::string ExistingDirectory(const char* path) {
  char canonical[PATH_MAX];
  char* resolved;
  do {
    resolved = realpath(path, canonical);
  } while (resolved == nullptr && errno == EINTR);
  struct stat st;
  if (resolved == nullptr || Retried([&] { return stat(canonical, &st); }) != 0 ||
      !S_ISDIR(st.st_mode)) {
    return std::string();
  }
  return canonical;
}

// Another run that holds the lock is asked again at this pace until the
// second is over: no timer signal is needed for the wait.
constexpr auto kLockPatience = std::chrono::seconds(1);
constexpr timespec kLockRetryPause{0, 10'000'000};

HostStatus TakeLock(int fd, LockWait wait) {
  if (wait == LockWait::kUntilFree) {
    return Retried([&] { return flock(fd, LOCK_EX); }) == 0 ? 0 : errno;
  }
  // The clock is read only once the lock is found taken: a free lock, the
  // usual case, costs one call.
  if (Retried([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0) return 0;
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  for (;;) {
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return errno;
    nanosleep(&kLockRetryPause, nullptr);
    if (Retried([&] { return flock(fd, LOCK_EX | LOCK_NB); }) == 0) return 0;
  }
}

}  // namespace

std::string LinuxHost::DriveRoot(char letter) {
  if (letter < 'A' || letter > 'Z') return std::string();
  std::optional<std::string>& root = drive_roots_[letter - 'A'];
  if (!root) {
    const std::string variable = std::string("TARNVEL_DRIVE_") + letter;
    const char* mapping = std::getenv(variable.c_str());
    if (mapping == nullptr) {
      root = letter == 'C' ? "/" : std::string();
    } else {
      root = ExistingDirectory(mapping);
    }
  }
  return *root;
}

std::optional<std::string> LinuxHost::DriveMapping(char letter) {
  const std::string variable = std::string("TARNVEL_DRIVE_") + letter;
  const char* mapping = std::getenv(variable.c_str());
  if (mapping == nullptr) return std::nullopt;
  return mapping;
}

std::string LinuxHost::WorkingDirectory() {
  if (!working_directory_.empty()) return working_directory_;
  std::string buffer(PATH_MAX, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  working_directory_ = buffer;
  return buffer;
}

std::uint32_t LinuxHost::UserId() { return geteuid(); }

HostStatus LinuxHost::Stat(const std::string& path, HostInfo* info) {
  return StatEntry(AT_FDCWD, path.c_str(), 0, info);
}

HostStatus LinuxHost::StatLink(const std::string& path, HostInfo* info) {
  return StatEntry(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, info);
}

// The listing is read straight from the kernel a page at a time: the
// C library's directory stream would add a 32 KiB buffer on the heap, a stat
// of the folder and pages of its own code to every run's memory.
HostStatus LinuxHost::ListDirectory(const std::string& path, std::vector<std::string>* names) {
  const int fd = Retried([&] { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return errno;
  names->clear();
  alignas(dirent64) char block[4096];
  ssize_t got;
  while ((got = Retried([&] { return getdents64(fd, block, sizeof block); })) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(block + at);
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names->emplace_back(name);
      at += entry->d_reclen;
    }
  }
  const HostStatus status = got < 0 ? errno : 0;
  close(fd);
  return status;
}

namespace {

int OpenFlags(HostAccess access, bool create) {
  int flags = O_CLOEXEC | O_NOCTTY;  // a terminal opened as a file never becomes ours
  switch (access) {
    case HostAccess::kRead:
      flags |= O_RDONLY;
      break;
    case HostAccess::kReadWrite:
      flags |= O_RDWR;
      break;
    case HostAccess::kWrite:
      flags |= O_WRONLY;
      break;
  }
  if (create) flags |= O_CREAT;
  return flags;
}

HostStatus OpenFrom(int directory, const std::string& path, int flags, int* handle) {
  const int fd = Retried([&] { return openat(directory, path.c_str(), flags, 0666); });
  if (fd < 0) return errno;
  *handle = fd;
  return 0;
}

}  // namespace

HostStatus LinuxHost::Open(const std::string& path, HostAccess access, bool create, int* handle) {
  return OpenFrom(AT_FDCWD, path, OpenFlags(access, create), handle);
}

// The lock's handle is a descriptor of the directory itself.
HostStatus LinuxHost::OpenUnfollowed(int lock, const std::string& name, HostAccess access,
                                     bool create, int* handle) {
  return OpenFrom(lock == kNoLock ? AT_FDCWD : lock, name, OpenFlags(access, create) | O_NOFOLLOW,
                  handle);
}

HostStatus LinuxHost::Read(int handle, char* buffer, std::size_t count, std::size_t* got) {
  const ssize_t n = Retried([&] { return read(handle, buffer, count); });
  if (n < 0) return errno;
  *got = static_cast<std::size_t>(n);
  return 0;
}

HostStatus LinuxHost::ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t count,
                             std::size_t* got) {
  const ssize_t n = Retried([&] { return pread(handle, buffer, count, offset); });
  if (n < 0) return errno;
  *got = static_cast<std::size_t>(n);
  return 0;
}

// A failure after some bytes went in shows as the short count, which the
// caller reads as a full disk.
HostStatus LinuxHost::WriteAt(int handle, std::int64_t offset, const char* bytes, std::size_t count,
                              std::size_t* written) {
  *written = 0;
  while (*written < count) {
    const ssize_t n = Retried([&] {
      return pwrite(handle, bytes + *written, count - *written,
                    offset + static_cast<off_t>(*written));
    });
    if (n < 0) return *written > 0 ? 0 : errno;
    if (n == 0) break;
    *written += static_cast<std::size_t>(n);
  }
  return 0;
}

// RWF_APPEND places each write at the end as the kernel finds it at that
// moment, so a file cut by another program meanwhile never gets a hole.
HostStatus LinuxHost::Append(int handle, const char* bytes, std::size_t count,
                             std::size_t* written) {
  *written = 0;
  while (*written < count) {
    iovec piece{const_cast<char*>(bytes + *written), count - *written};
    const ssize_t n = Retried([&] { return pwritev2(handle, &piece, 1, -1, RWF_APPEND); });
    if (n < 0 && *written == 0) return errno;
    if (n <= 0) break;
    *written += static_cast<std::size_t>(n);
  }
  return 0;
}

HostStatus LinuxHost::Describe(int handle, HostInfo* info) {
  return StatEntry(handle, "", AT_EMPTY_PATH, info);
}

HostStatus LinuxHost::Truncate(int handle, std::int64_t length) {
  return Retried([&] { return ftruncate(handle, length); }) != 0 ? errno : 0;
}

HostStatus LinuxHost::Close(int handle) {
  // On Linux the descriptor is released even when close is interrupted.
  return close(handle) != 0 && errno != EINTR ? errno : 0;
}

HostStatus LinuxHost::Remove(const std::string& path) {
  return Retried([&] { return unlink(path.c_str()); }) != 0 ? errno : 0;
}

// The lock is flock on a descriptor of the directory itself, so that it
// covers the directory whatever name leads there, and the kernel lets it go
// however the process ends.
HostStatus LinuxHost::LockDirectory(const std::string& path, LockWait wait, int* lock) {
  const int fd =
      Retried([&] { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY); });
  if (fd < 0) return errno;
  if (const HostStatus status = TakeLock(fd, wait); status != 0) {
    close(fd);
    return status;
  }
  *lock = fd;
  return 0;
}

void LinuxHost::Unlock(int lock) { close(lock); }

}  // namespace tarnvel
