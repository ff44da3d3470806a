#pragma once

// A host that hands every call on to another one: the base of hosts that
// watch or change a few calls and leave the rest alone (the dry run's host,
// and test hosts).

#include "platform/host_fs.h"

namespace tarnvel {

class ForwardingHost : public HostFileSystem {
 public:
  explicit ForwardingHost(HostFileSystem& target) : target_(target) {}
  // A host built over another forwarding host forwards to that host, not to
  // the one it forwards to: copying would take the second for the first.
  ForwardingHost(const ForwardingHost&) = delete;
  ForwardingHost& operator=(const ForwardingHost&) = delete;

  std::string DriveRoot(char letter) override { return target_.DriveRoot(letter); }
  std::optional<std::string> DriveMapping(char letter) override {
    return target_.DriveMapping(letter);
  }
  std::string WorkingDirectory() override { return target_.WorkingDirectory(); }
  std::uint32_t UserId() override { return target_.UserId(); }
  HostStatus Stat(const std::string& path, HostInfo* info) override {
    return target_.Stat(path, info);
  }
  HostStatus StatLink(const std::string& path, HostInfo* info) override {
    return target_.StatLink(path, info);
  }
  HostStatus ListDirectory(const std::string& path, std::vector<std::string>* names) override {
    return target_.ListDirectory(path, names);
  }
  HostStatus Open(const std::string& path, HostAccess access, bool create, int* handle) override {
    return target_.Open(path, access, create, handle);
  }
  HostStatus OpenUnfollowed(int lock, const std::string& name, HostAccess access, bool create,
                            int* handle) override {
    return target_.OpenUnfollowed(lock, name, access, create, handle);
  }
  HostStatus Read(int handle, char* buffer, std::size_t count, std::size_t* got) override {
    return target_.Read(handle, buffer, count, got);
  }
  HostStatus ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t count,
                    std::size_t* got) override {
    return target_.ReadAt(handle, offset, buffer, count, got);
  }
  HostStatus WriteAt(int handle, std::int64_t offset, const char* bytes, std::size_t count,
                     std::size_t* written) override {
    return target_.WriteAt(handle, offset, bytes, count, written);
  }
  HostStatus Append(int handle, const char* bytes, std::size_t count,
                    std::size_t* written) override {
    return target_.Append(handle, bytes, count, written);
  }
  HostStatus Describe(int handle, HostInfo* info) override {
    return target_.Describe(handle, info);
  }
  HostStatus Truncate(int handle, std::int64_t length) override {
    return target_.Truncate(handle, length);
  }
  HostStatus Close(int handle) override { return target_.Close(handle); }
  HostStatus Remove(const std::string& path) override { return target_.Remove(path); }
  HostStatus LockDirectory(const std::string& path, LockWait wait, int* lock) override {
    return target_.LockDirectory(path, wait, lock);
  }
  void Unlock(int lock) override { target_.Unlock(lock); }

 private:
  HostFileSystem& target_;
};

}  // namespace tarnvel
