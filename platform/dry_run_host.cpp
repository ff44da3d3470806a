/*
 * Lets a run work on the real file system while its changes stay in memory. Lookups ask files_
 * first, which holds created and copied files, then removed_, which hides host names, and then the
 * host. Handles are numbers of this class; an operation on one looks its path up in files_ again,
 * so a copy made through one handle is seen by others already open on that path. Creating fills
 * files_ at once, but an existing file is copied by ForWriting at its first change. The sizes and
 * bytes kept on the way serve the account afterwards.
 */
#include "platform/dry_run_host.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <utility>

namespace tarnvel {
namespace {

// Inodes of the files a dry run creates: far above any a file system hands
// out, so that no created file is taken for a host file.
constexpr std::uint64_t kCreatedInodes = 0xFFFF'FFFF'0000'0000u;

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".".
std::string Parent(const std::string& path) {
  const std::size_t split = path.rfind('/');
  if (split == std::string::npos) return ".";
  return split == 0 ? "/" : path.substr(0, split);
}

// The root already ends in a slash: "/" and "F" must give "/F", since "//F" would be another key
// in files_.
std::string Joined(const std::string& directory, const std::string& name) {
  return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

// Copies what lies at offset of bytes into buffer: how many bytes that is.
std::size_t CopyOut(const std::string& bytes, std::int64_t offset, char* buffer,
                    std::size_t count) {
  // At or past the end nothing is copied, and 0 bytes means end of file. With 10 bytes, offset 8
  // and count 5, the caller gets 2.
  if (offset < 0 || static_cast<std::uint64_t>(offset) >= bytes.size()) return 0;
  const std::size_t got = std::min(count, bytes.size() - static_cast<std::size_t>(offset));
  std::copy_n(bytes.begin() + offset, got, buffer);
  return got;
}

// Writing past the end fills the gap with NULs: 2 bytes at offset 5 of a 3-byte file make 7 bytes,
// with NULs at 3 and 4. The offset must not be negative.
void CopyIn(std::string& bytes, std::int64_t offset, const char* from, std::size_t count) {
  const auto at = static_cast<std::size_t>(offset);
  if (bytes.size() < at + count) bytes.resize(at + count, '\0');
  std::copy_n(from, count, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

// Writes change the bytes but not the stored info, so the size is taken from the bytes here.
HostInfo DryRunHost::InfoOf(const MemoryFile& file) {
  HostInfo info = file.info;
  info.size = static_cast<std::int64_t>(file.bytes.size());
  return info;
}

DryRunHost::DryRunHost(HostFileSystem& target, ChangeCheck& check)
    : ForwardingHost(target), check_(check) {}

// Host handles of entries still open are released here; entries without one hold -1.
DryRunHost::~DryRunHost() {
  for (const auto& [handle, entry] : open_) {
    if (entry.host >= 0) ForwardingHost::Close(entry.host);
  }
}

// A path removed and then created again is in both containers, and the created file wins.
bool DryRunHost::Removed(const std::string& path) const {
  return removed_.contains(path) && !files_.contains(path);
}

DryRunHost::MemoryFile* DryRunHost::InMemory(const std::string& path) {
  const auto found = files_.find(path);
  return found == files_.end() ? nullptr : &found->second;
}

HostStatus DryRunHost::Stat(const std::string& path, HostInfo* info) {
  // Memory comes first because the host still has the old state of a copied file.
  if (const MemoryFile* file = InMemory(path)) {
    *info = InfoOf(*file);
    return 0;
  }
  if (Removed(path)) return ENOENT;
  return ForwardingHost::Stat(path, info);
}

// A created or copied file is an ordinary file, never a link.
HostStatus DryRunHost::StatLink(const std::string& path, HostInfo* info) {
  if (const MemoryFile* file = InMemory(path)) {
    *info = InfoOf(*file);
    return 0;
  }
  if (Removed(path)) return ENOENT;
  return ForwardingHost::StatLink(path, info);
}

// The host's names in its order without the removed ones, and then the
// files the run created there.
HostStatus DryRunHost::ListDirectory(const std::string& path, std::vector<std::string>* names) {
  if (const HostStatus status = ForwardingHost::ListDirectory(path, names); status != 0) {
    return status;
  }
  std::erase_if(*names, [&](const std::string& name) { return Removed(Joined(path, name)); });
  for (const auto& [file_path, file] : files_) {
    if (Parent(file_path) != path) continue;
    const std::string name = file_path.substr(file_path.rfind('/') + 1);
    // A copied host file is already in the host's list and must not appear twice.
    if (std::find(names->begin(), names->end(), name) == names->end()) names->push_back(name);
  }
  return 0;
}

HostStatus DryRunHost::Open(const std::string& path, HostAccess access, bool create, int* handle) {
  return OpenPath(path, access, create, false, handle);
}

HostStatus DryRunHost::OpenUnfollowed(int lock, const std::string& name, HostAccess access,
                                      bool create, int* handle) {
  // Without a lock the name is a path in itself; with one it is joined to the locked directory's
  // path.
  if (lock == kNoLock) return OpenPath(name, access, create, true, handle);
  const auto locked = locks_.find(lock);
  if (locked == locks_.end()) return EBADF;
  return OpenPath(Joined(locked->second, name), access, create, true, handle);
}

HostStatus DryRunHost::OpenPath(const std::string& path, HostAccess access, bool create,
                                bool unfollowed, int* handle) {
  const bool writing = access != HostAccess::kRead;
  // A file in memory needs no host handle. Opening it leaves sizes_read_ alone, so reading back
  // the run's own output does not count as reading the host.
  if (InMemory(path)) {
    *handle = AddEntry(OpenEntry{path, -1, writing, 0});
    return 0;
  }
  // The host still has a removed file, so the path must not be passed on to it.
  if (Removed(path)) return create ? Create(path, handle) : ENOENT;
  HostInfo entry;
  const HostStatus status = ForwardingHost::StatLink(path, &entry);
  if (status == ENOENT) return create ? Create(path, handle) : ENOENT;
  if (status != 0) return status;
  if (entry.kind == HostKind::kSymbolicLink) {
    if (unfollowed) return ELOOP;
    if (const HostStatus followed = ForwardingHost::Stat(path, &entry); followed != 0) {
      // A link to nothing: an open that creates would make the file it
      // points to, elsewhere; the dry run answers as the open for reading.
      return followed == ENOENT && create ? Create(path, handle) : followed;
    }
  }
  return OpenExisting(path, entry, access, handle);
}

// A file opened for writing is read through a handle of its own until the
// first write copies it into memory; a file the user may write but not read
// has no such handle, and its copy starts as the host's size of NUL bytes.
HostStatus DryRunHost::OpenExisting(const std::string& path, const HostInfo& entry,
                                    HostAccess access, int* handle) {
  int host = -1;
  if (access == HostAccess::kRead) {
    if (const HostStatus status = ForwardingHost::Open(path, access, false, &host); status != 0) {
      return status;
    }
    // The opened handle is asked for the size because the path may have changed since it was
    // looked up; the earlier size is the fallback. A later open for reading replaces the figure.
    HostInfo opened;
    sizes_read_[path] = ForwardingHost::Describe(host, &opened) == 0 ? opened.size : entry.size;
    *handle = AddEntry(OpenEntry{path, host, false, 0});
    return 0;
  }
  if (entry.kind == HostKind::kDirectory) return EISDIR;
  // The host is not opened for writing, so this check has to answer whether it would have allowed
  // it.
  if (const HostStatus status = check_.MayOpenForWriting(path, access); status != 0) {
    return status;
  }
  if (ForwardingHost::Open(path, HostAccess::kRead, false, &host) != 0) host = -1;
  *handle = AddEntry(OpenEntry{path, host, true, 0});
  return 0;
}

HostStatus DryRunHost::Create(const std::string& path, int* handle) {
  const std::string directory = Parent(path);
  if (const HostStatus status = check_.MayChangeEntries(directory); status != 0) return status;
  HostInfo folder;
  // This class's own Stat also sees files in memory, so a parent that the run created as a file
  // gives ENOTDIR.
  if (const HostStatus status = Stat(directory, &folder); status != 0) return status;
  if (folder.kind != HostKind::kDirectory) return ENOTDIR;
  HostInfo info;
  info.kind = HostKind::kRegular;
  info.owner_writable = true;
  info.owner = UserId();
  info.device = folder.device;
  // The counter gives each created file its own inode, so two of them are not taken for the same
  // file.
  info.inode = kCreatedInodes + next_inode_++;
  files_[path] = MemoryFile{std::string(), info};
  *handle = AddEntry(OpenEntry{path, -1, true, 0});
  return 0;
}

// Numbers are not reused, so a closed handle gives EBADF instead of reaching a later file. Locks
// draw on the same counter.
int DryRunHost::AddEntry(OpenEntry entry) {
  const int handle = next_handle_++;
  open_.emplace(handle, std::move(entry));
  return handle;
}

DryRunHost::OpenEntry* DryRunHost::Entry(int handle) {
  const auto found = open_.find(handle);
  return found == open_.end() ? nullptr : &found->second;
}

// On success *file points to the copy in files_, made here if there was none. A file opened for
// writing but never changed thus stays out of files_.
HostStatus DryRunHost::ForWriting(OpenEntry& entry, MemoryFile** file) {
  if (!entry.writable) return EBADF;
  *file = InMemory(entry.path);
  if (*file) return 0;
  MemoryFile copy;
  const HostStatus described = entry.host >= 0 ? ForwardingHost::Describe(entry.host, &copy.info)
                                               : ForwardingHost::Stat(entry.path, &copy.info);
  if (described != 0) return described;
  copy.bytes.assign(static_cast<std::size_t>(copy.info.size), '\0');
  std::size_t size = 0;
  // A read may give less than asked, so the loop goes on from what it has: 600 of 1000 bytes leave
  // 400 for the next round.
  while (entry.host >= 0 && size < copy.bytes.size()) {
    std::size_t got = 0;
    const HostStatus status =
        ForwardingHost::ReadAt(entry.host, static_cast<std::int64_t>(size),
                               copy.bytes.data() + size, copy.bytes.size() - size, &got);
    // The copy enters files_ after the loop, so a failed read leaves no half-filled file behind.
    if (status != 0) return status;
    if (got == 0) break;
    size += got;
  }
  // If the host file ended sooner than its described size, the unread tail is cut off.
  if (entry.host >= 0) copy.bytes.resize(size);
  *file = &(files_[entry.path] = std::move(copy));
  return 0;
}

HostStatus DryRunHost::Read(int handle, char* buffer, std::size_t count, std::size_t* got) {
  OpenEntry* entry = Entry(handle);
  if (!entry) return EBADF;
  if (const MemoryFile* file = InMemory(entry->path)) {
    *got = CopyOut(file->bytes, entry->position, buffer, count);
    entry->position += static_cast<std::int64_t>(*got);
    return 0;
  }
  // Neither a copy nor a host handle: for instance a file the user may write but not read, before
  // its first write.
  if (entry->host < 0) return EBADF;
  return ForwardingHost::Read(entry->host, buffer, count, got);
}

HostStatus DryRunHost::ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t count,
                              std::size_t* got) {
  OpenEntry* entry = Entry(handle);
  if (!entry) return EBADF;
  if (const MemoryFile* file = InMemory(entry->path)) {
    *got = CopyOut(file->bytes, offset, buffer, count);
    // The entry's position stays where it was, unlike in Read.
    return 0;
  }
  if (entry->host < 0) return EBADF;
  return ForwardingHost::ReadAt(entry->host, offset, buffer, count, got);
}

HostStatus DryRunHost::WriteAt(int handle, std::int64_t offset, const char* bytes,
                               std::size_t count, std::size_t* written) {
  OpenEntry* entry = Entry(handle);
  if (!entry) return EBADF;
  MemoryFile* file = nullptr;
  if (const HostStatus status = ForWriting(*entry, &file); status != 0) return status;
  // CopyIn turns the offset into an unsigned number, so a negative one has to stop here.
  if (offset < 0) return EINVAL;
  CopyIn(file->bytes, offset, bytes, count);
  *written = count;
  return 0;
}

HostStatus DryRunHost::Append(int handle, const char* bytes, std::size_t count,
                              std::size_t* written) {
  OpenEntry* entry = Entry(handle);
  if (!entry) return EBADF;
  MemoryFile* file = nullptr;
  if (const HostStatus status = ForWriting(*entry, &file); status != 0) return status;
  // The bytes go to the current end, even if another handle has moved it since this one was
  // opened.
  file->bytes.append(bytes, count);
  *written = count;
  entry->position = static_cast<std::int64_t>(file->bytes.size());
  return 0;
}

HostStatus DryRunHost::Describe(int handle, HostInfo* info) {
  OpenEntry* entry = Entry(handle);
  if (!entry) return EBADF;
  if (const MemoryFile* file = InMemory(entry->path)) {
    *info = InfoOf(*file);
    return 0;
  }
  // With no handle to ask, the host is asked by path.
  if (entry->host < 0) return ForwardingHost::Stat(entry->path, info);
  return ForwardingHost::Describe(entry->host, info);
}

HostStatus DryRunHost::Truncate(int handle, std::int64_t length) {
  OpenEntry* entry = Entry(handle);
  if (!entry) return EBADF;
  MemoryFile* file = nullptr;
  if (const HostStatus status = ForWriting(*entry, &file); status != 0) return status;
  if (length < 0) return EINVAL;
  // Shortens or lengthens: 5 bytes set to length 8 gain three NULs.
  file->bytes.resize(static_cast<std::size_t>(length), '\0');
  return 0;
}

HostStatus DryRunHost::Close(int handle) {
  const auto found = open_.find(handle);
  if (found == open_.end()) return EBADF;
  // Taken out before the erase destroys the entry. The handle is gone even if the host's close
  // fails.
  const int host = found->second.host;
  open_.erase(found);
  return host >= 0 ? ForwardingHost::Close(host) : 0;
}

// Linux removes no directory by unlink.
HostStatus DryRunHost::Remove(const std::string& path) {
  HostInfo info;
  // StatLink looks at a link itself, so a link to a directory can be removed while a directory
  // gives EISDIR.
  if (const HostStatus status = StatLink(path, &info); status != 0) return status;
  if (info.kind == HostKind::kDirectory) return EISDIR;
  if (const HostStatus status = check_.MayChangeEntries(Parent(path)); status != 0) return status;
  if (const MemoryFile* file = InMemory(path)) {
    info.size = static_cast<std::int64_t>(file->bytes.size());
  }
  // emplace keeps the first size: a host file of 100 bytes that is removed, created again with 20
  // and removed once more still counts as 100.
  sizes_removed_.emplace(path, info.size);
  // Both steps are needed, since Removed answers false as long as files_ has the path.
  files_.erase(path);
  removed_.insert(path);
  return 0;
}

HostStatus DryRunHost::LockDirectory(const std::string& path, LockWait /*wait*/, int* lock) {
  HostInfo info;
  if (const HostStatus status = Stat(path, &info); status != 0) return status;
  if (info.kind != HostKind::kDirectory) return ENOTDIR;
  int opened = -1;
  // Opening and closing the directory shows whether it can be read. No lock is taken on the host,
  // so there is nothing to wait for.
  if (const HostStatus status = ForwardingHost::Open(path, HostAccess::kRead, false, &opened);
      status != 0) {
    return status;
  }
  ForwardingHost::Close(opened);
  *lock = next_handle_++;
  // OpenUnfollowed finds the directory of a name through this entry until Unlock erases it.
  locks_.emplace(*lock, path);
  return 0;
}

void DryRunHost::Unlock(int lock) { locks_.erase(lock); }

std::optional<std::int64_t> DryRunHost::SizeRead(const std::string& path) const {
  const auto found = sizes_read_.find(path);
  if (found == sizes_read_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::int64_t> DryRunHost::SizeRemoved(const std::string& path) const {
  const auto found = sizes_removed_.find(path);
  if (found == sizes_removed_.end()) return std::nullopt;
  return found->second;
}

// Gives the whole content, including what was copied from the host, not just the written parts. A
// created but unwritten file gives an empty string; null means there is no file in memory.
const std::string* DryRunHost::BytesWritten(const std::string& path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? nullptr : &found->second.bytes;
}

}  // namespace tarnvel
