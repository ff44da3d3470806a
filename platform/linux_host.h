#pragma once

#include <array>
#include <optional>

#include "platform/host_fs.h"

namespace tarnvel {

// The Linux host: drive C: is "/", any drive letter can be mapped to a host
// directory by TARNVEL_DRIVE_<letter> (C: too). DriveRoot gives the mapping
// in canonical form (symbolic links resolved, as getcwd gives the working
// directory), or "" when it is not an existing directory. Every open (the
// descriptor of a directory lock too) is close-on-exec and never takes a
// terminal as controlling terminal. A call that a signal interrupts is made
// again.
class LinuxHost : public HostFileSystem {
 public:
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
  // The program never changes its directory and reads its drive map once:
  // both are looked up at their first use only.
  std::string working_directory_;
  std::array<std::optional<std::string>, 26> drive_roots_;
};

}  // namespace tarnvel
