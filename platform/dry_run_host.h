#pragma once

// The host of a dry run: every question is put to the real host, and every
// change (a removal, a new file, bytes written) is kept in memory over it, so
// that the run meets its own changes as it would on the real host while the
// host's files stay as they are. Whether the host would take a change is
// asked of it without making the change, so that a dry run fails where the
// real run would, with the same errno. What the run read, removed and wrote
// stays recorded, for telling afterwards what it would have done.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/forwarding_host.h"

namespace tarnvel {

// Whether the host would let a change be made, asked without making it: 0,
// or the errno the change would fail with.
class ChangeCheck {
 public:
  virtual ~ChangeCheck() = default;
  // An entry created in, or removed from, the directory at path.
  virtual HostStatus MayChangeEntries(const std::string& directory) = 0;
  // The existing file at path opened with access (never kRead).
  virtual HostStatus MayOpenForWriting(const std::string& path, HostAccess access) = 0;
};

class DryRunHost : public ForwardingHost {
 public:
  DryRunHost(HostFileSystem& target, ChangeCheck& check);
  ~DryRunHost() override;
  DryRunHost(const DryRunHost&) = delete;
  DryRunHost& operator=(const DryRunHost&) = delete;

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
  // Takes no lock: the directory is only opened and closed again, as the
  // real lock would open it, and the handle given names it for
  // OpenUnfollowed.
  HostStatus LockDirectory(const std::string& path, LockWait wait, int* lock) override;
  void Unlock(int lock) override;

  // The size the file at path had when the run last opened it for reading.
  std::optional<std::int64_t> SizeRead(const std::string& path) const;
  // The size the entry at path had when the run first removed it.
  std::optional<std::int64_t> SizeRemoved(const std::string& path) const;
  // The bytes the run left in the file at path, when it created the file or
  // wrote into it; null otherwise.
  const std::string* BytesWritten(const std::string& path) const;

 private:
  // A file the run created, or a host file it wrote into (copied on its
  // first write): its bytes as the run made them.
  struct MemoryFile {
    std::string bytes;
    HostInfo info;
  };
  struct OpenEntry {
    std::string path;
    int host = -1;  // the host's handle of a host file, -1 for none
    bool writable = false;
    std::int64_t position = 0;  // the file pointer over a memory file
  };

  // The facts of a memory file, its size as its bytes are now.
  static HostInfo InfoOf(const MemoryFile& file);
  HostStatus OpenPath(const std::string& path, HostAccess access, bool create, bool unfollowed,
                      int* handle);
  HostStatus OpenExisting(const std::string& path, const HostInfo& entry, HostAccess access,
                          int* handle);
  HostStatus Create(const std::string& path, int* handle);
  int AddEntry(OpenEntry entry);
  OpenEntry* Entry(int handle);
  MemoryFile* InMemory(const std::string& path);
  // The memory file that a write through entry goes to, copied from the
  // host file on the first write.
  HostStatus ForWriting(OpenEntry& entry, MemoryFile** file);
  bool Removed(const std::string& path) const;

  ChangeCheck& check_;
  std::map<std::string, MemoryFile> files_;
  std::set<std::string> removed_;
  std::map<int, OpenEntry> open_;
  std::map<int, std::string> locks_;
  int next_handle_ = 1;
  std::uint64_t next_inode_ = 0;
  std::map<std::string, std::int64_t> sizes_read_;
  std::map<std::string, std::int64_t> sizes_removed_;
};

}  // namespace tarnvel
