#include "platform/linux_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace tarnvel {
namespace {

HostKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return HostKind::kRegular;
  if (S_ISDIR(mode)) return HostKind::kDirectory;
  if (S_ISCHR(mode)) return HostKind::kCharDevice;
  if (S_ISFIFO(mode)) return HostKind::kFifo;
  return HostKind::kOther;
}

// Asks for the type, the mode and the size only. Asking for the times too
// would mark them as seen, and the next write to the file would then need a
// fine-grained time stamp and a write of its inode: a cost on every route
// line where a file system keeps multigrain time stamps.
HostStatus StatEntry(int directory, const char* path, int flags, HostInfo* info) {
  struct statx st;
  if (statx(directory, path, flags, STATX_TYPE | STATX_MODE | STATX_SIZE, &st) != 0) return errno;
  info->kind = KindOf(st.stx_mode);
  info->owner_writable = (st.stx_mode & S_IWUSR) != 0;
  info->size = static_cast<std::int64_t>(st.stx_size);
  return 0;
}

// The canonical form of path when it is an existing directory, else empty.
// Canonical, so that the working directory (which getcwd gives without
// symbolic links) can be placed inside it.
std::string ExistingDirectory(const char* path) {
  char canonical[PATH_MAX];
  struct stat st;
  if (realpath(path, canonical) == nullptr || stat(canonical, &st) != 0 || !S_ISDIR(st.st_mode)) {
    return std::string();
  }
  return canonical;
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

HostStatus LinuxHost::Stat(const std::string& path, HostInfo* info) {
  return StatEntry(AT_FDCWD, path.c_str(), 0, info);
}

HostStatus LinuxHost::ListDirectory(const std::string& path, std::vector<std::string>* names) {
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(path.c_str()), closedir);
  if (!directory) return errno;
  names->clear();
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (entry == nullptr) return errno;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names->emplace_back(name);
  }
}

HostStatus LinuxHost::Open(const std::string& path, HostAccess access, bool create, int* handle) {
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
  int fd;
  do {
    fd = open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  *handle = fd;
  return 0;
}

HostStatus LinuxHost::Read(int handle, char* buffer, std::size_t count, std::size_t* got) {
  ssize_t n;
  do {
    n = read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  *got = static_cast<std::size_t>(n);
  return 0;
}

HostStatus LinuxHost::ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t count,
                             std::size_t* got) {
  ssize_t n;
  do {
    n = pread(handle, buffer, count, static_cast<off_t>(offset));
  } while (n < 0 && errno == EINTR);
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
    const ssize_t n = pwrite(handle, bytes + *written, count - *written,
                             static_cast<off_t>(offset) + static_cast<off_t>(*written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return *written > 0 ? 0 : errno;
    if (n == 0) break;
    *written += static_cast<std::size_t>(n);
  }
  return 0;
}

HostStatus LinuxHost::Describe(int handle, HostInfo* info) {
  return StatEntry(handle, "", AT_EMPTY_PATH, info);
}

HostStatus LinuxHost::Truncate(int handle, std::int64_t length) {
  int result;
  do {
    result = ftruncate(handle, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result != 0 ? errno : 0;
}

HostStatus LinuxHost::Close(int handle) {
  // On Linux the descriptor is released even when close is interrupted.
  return close(handle) != 0 && errno != EINTR ? errno : 0;
}

HostStatus LinuxHost::Remove(const std::string& path) {
  return unlink(path.c_str()) != 0 ? errno : 0;
}

}  // namespace tarnvel
