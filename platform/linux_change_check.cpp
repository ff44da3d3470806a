#include "platform/linux_change_check.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace tarnvel {
namespace {

// access(2) already answers EROFS for a write on a read-only file system;
// the file system's own flag is asked too, for one whose server grants
// access it then refuses to use.
HostStatus MayAccess(const std::string& path, int mode) {
  int result;
  do {
    result = faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return errno;
  struct statvfs volume;
  if ((mode & W_OK) != 0 && statvfs(path.c_str(), &volume) == 0 &&
      (volume.f_flag & ST_RDONLY) != 0) {
    return EROFS;
  }
  return 0;
}

}  // namespace

// An entry is made or removed in a directory that may be written and
// searched.
HostStatus LinuxChangeCheck::MayChangeEntries(const std::string& directory) {
  return MayAccess(directory, W_OK | X_OK);
}

HostStatus LinuxChangeCheck::MayOpenForWriting(const std::string& path, HostAccess access) {
  return MayAccess(path, access == HostAccess::kReadWrite ? R_OK | W_OK : W_OK);
}

}  // namespace tarnvel
