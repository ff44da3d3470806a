/*
 * Wraps a host and makes it misbehave on demand. An operation that can fail is first counted and
 * checked against the planned failures, then against the limits on handles, read size or disk
 * space, and only then forwarded. Open handles and directory locks are recorded on success,
 * because together they use up the handle limit.
 */
#include "testing/faulty_host.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace tarnvel {

void FaultyHost::FailOperation(HostOp op, int occurrence, int error) {
  // The occurrence counts from now, not from the start: after 3 opens, occurrence 2 plans the
  // failure of call 5.
  failures_.push_back({op, counts_[op] + occurrence, error});
}

int FaultyHost::OperationCount(HostOp op) const {
  // Looks up without inserting, as a const method must; an operation not yet called counts as 0.
  const auto count = counts_.find(op);
  return count == counts_.end() ? 0 : count->second;
}

void FaultyHost::SetDiskSpace(std::int64_t bytes_free) { disk_free_ = bytes_free; }

void FaultyHost::SetMaxOpenHandles(int n) { max_open_handles_ = n; }

void FaultyHost::SetReadLimit(std::size_t n) { read_limit_ = n; }

void FaultyHost::LockElsewhere(const std::string& path, std::chrono::milliseconds held_for) {
  // The lock is kept by device and inode, so another path to the same directory meets it too.
  const std::optional<Identity> directory = DirectoryAt(path);
  if (!directory) throw std::invalid_argument("not a directory: " + path);
  held_elsewhere_[*directory] = held_for;
}

bool FaultyHost::IsLocked(const std::string& path) {
  const std::optional<Identity> directory = DirectoryAt(path);
  // Sees just the locks taken through this object; those set by LockElsewhere are not in locks_.
  return directory && std::any_of(locks_.begin(), locks_.end(),
                                  [&](const auto& lock) { return lock.second == *directory; });
}

int FaultyHost::Fails(HostOp op) {
  // The call is counted before the look-up, so failed calls count as well. With a failure planned
  // for call 3, calls 1 and 2 return 0, call 3 returns the error, and call 4 goes through because
  // the entry is gone.
  const int call = ++counts_[op];
  const auto failure = std::find_if(failures_.begin(), failures_.end(),
                                    [&](const Failure& f) { return f.op == op && f.call == call; });
  if (failure == failures_.end()) return 0;
  const int error = failure->error;
  failures_.erase(failure);
  return error;
}

bool FaultyHost::HandlesLeft() const {
  // A lock takes a place like an open file: under a limit of 3, two files and one lock leave none.
  return !max_open_handles_ || std::ssize(open_handles_) + std::ssize(locks_) < *max_open_handles_;
}

std::optional<std::int64_t> FaultyHost::RegularSize(int handle) {
  HostInfo info;
  // Asks target_ directly, so this inner check neither counts as a kDescribe call nor uses up a
  // failure planned for one. Anything but a regular file gives no size, which exempts it from the
  // read and disk limits.
  if (target_.Describe(handle, &info) != 0 || info.kind != HostKind::kRegular) return std::nullopt;
  return info.size;
}

std::optional<FaultyHost::Identity> FaultyHost::DirectoryAt(const std::string& path) {
  HostInfo info;
  if (target_.Stat(path, &info) != 0 || info.kind != HostKind::kDirectory) return std::nullopt;
  return Identity{info.device, info.inode};
}

// Cuts count to what the disk still holds. With size 100, 10 bytes free and offset 95, a write of
// 20 is cut to 100 + 10 - 95 = 15. The caller must have checked that disk_free_ is set.
HostStatus FaultyHost::Fitting(int handle, std::int64_t offset, std::int64_t size,
                               std::size_t* count) {
  const auto wanted = static_cast<std::int64_t>(*count);
  // Overwriting costs nothing; growing the file costs the new bytes.
  const std::int64_t fits = std::clamp<std::int64_t>(size + *disk_free_ - offset, 0, wanted);
  if (fits == 0 && wanted > 0) {
    // A handle the wrapped host would refuse a write on is refused as it
    // would be; an empty write at the end changes nothing.
    std::size_t written = 0;
    if (const HostStatus status = target_.Append(handle, "", 0, &written)) return status;
    return ENOSPC;
  }
  *count = static_cast<std::size_t>(fits);
  return 0;
}

// Charges for growth past the old size, by the bytes really written: 15 bytes at offset 95 of a
// 100-byte file cost 10. A gap left before the offset is charged too.
void FaultyHost::Spend(std::int64_t offset, std::int64_t size, std::size_t written) {
  *disk_free_ -= std::max<std::int64_t>(0, offset + static_cast<std::int64_t>(written) - size);
}

HostStatus FaultyHost::Stat(const std::string& path, HostInfo* info) {
  if (const int error = Fails(HostOp::kStat)) return error;
  return ForwardingHost::Stat(path, info);
}

HostStatus FaultyHost::StatLink(const std::string& path, HostInfo* info) {
  // Shares the kStat count with Stat, so a planned failure hits whichever of the two makes that
  // call.
  if (const int error = Fails(HostOp::kStat)) return error;
  return ForwardingHost::StatLink(path, info);
}

HostStatus FaultyHost::ListDirectory(const std::string& path, std::vector<std::string>* names) {
  if (const int error = Fails(HostOp::kList)) return error;
  return ForwardingHost::ListDirectory(path, names);
}

HostStatus FaultyHost::Open(const std::string& path, HostAccess access, bool create, int* handle) {
  if (const int error = Fails(HostOp::kOpen)) return error;
  // Checked after the count, so an open refused for want of a handle still shows in
  // OperationCount.
  if (!HandlesLeft()) return EMFILE;
  const HostStatus status = ForwardingHost::Open(path, access, create, handle);
  if (status == 0) open_handles_.insert(*handle);
  return status;
}

HostStatus FaultyHost::OpenUnfollowed(int lock, const std::string& name, HostAccess access,
                                      bool create, int* handle) {
  // Shares the kOpen count with Open.
  if (const int error = Fails(HostOp::kOpen)) return error;
  if (!HandlesLeft()) return EMFILE;
  const HostStatus status = ForwardingHost::OpenUnfollowed(lock, name, access, create, handle);
  if (status == 0) open_handles_.insert(*handle);
  return status;
}

HostStatus FaultyHost::Read(int handle, char* buffer, std::size_t count, std::size_t* got) {
  if (const int error = Fails(HostOp::kRead)) return error;
  // Gives a short read, not an error, so callers have to loop for the rest.
  if (read_limit_ < count && RegularSize(handle)) count = read_limit_;
  return ForwardingHost::Read(handle, buffer, count, got);
}

HostStatus FaultyHost::ReadAt(int handle, std::int64_t offset, char* buffer, std::size_t count,
                              std::size_t* got) {
  if (const int error = Fails(HostOp::kRead)) return error;
  if (read_limit_ < count && RegularSize(handle)) count = read_limit_;
  return ForwardingHost::ReadAt(handle, offset, buffer, count, got);
}

HostStatus FaultyHost::WriteAt(int handle, std::int64_t offset, const char* bytes,
                               std::size_t count, std::size_t* written) {
  if (const int error = Fails(HostOp::kWrite)) return error;
  const std::optional<std::int64_t> size = disk_free_ ? RegularSize(handle) : std::nullopt;
  // Without a disk limit or a regular file nothing is charged; a negative offset is left to the
  // wrapped host to answer.
  if (!size || offset < 0) return ForwardingHost::WriteAt(handle, offset, bytes, count, written);
  // A write that fits in part succeeds with fewer bytes; ENOSPC comes only when none fit.
  if (const HostStatus status = Fitting(handle, offset, *size, &count)) return status;
  const HostStatus status = ForwardingHost::WriteAt(handle, offset, bytes, count, written);
  if (status == 0) Spend(offset, *size, *written);
  return status;
}

HostStatus FaultyHost::Append(int handle, const char* bytes, std::size_t count,
                              std::size_t* written) {
  if (const int error = Fails(HostOp::kWrite)) return error;
  const std::optional<std::int64_t> size = disk_free_ ? RegularSize(handle) : std::nullopt;
  if (!size) return ForwardingHost::Append(handle, bytes, count, written);
  // An append starts at the end of the file, so the size serves as the offset as well.
  if (const HostStatus status = Fitting(handle, *size, *size, &count)) return status;
  const HostStatus status = ForwardingHost::Append(handle, bytes, count, written);
  if (status == 0) Spend(*size, *size, *written);
  return status;
}

HostStatus FaultyHost::Describe(int handle, HostInfo* info) {
  if (const int error = Fails(HostOp::kDescribe)) return error;
  return ForwardingHost::Describe(handle, info);
}

HostStatus FaultyHost::Truncate(int handle, std::int64_t length) {
  if (const int error = Fails(HostOp::kTruncate)) return error;
  return ForwardingHost::Truncate(handle, length);
}

// A failed Close still releases the handle, as close(2) does.
HostStatus FaultyHost::Close(int handle) {
  const int error = Fails(HostOp::kClose);
  open_handles_.erase(handle);
  const HostStatus status = ForwardingHost::Close(handle);
  // The planned error takes precedence over the wrapped host's own status.
  return error != 0 ? error : status;
}

HostStatus FaultyHost::Remove(const std::string& path) {
  if (const int error = Fails(HostOp::kRemove)) return error;
  return ForwardingHost::Remove(path);
}

HostStatus FaultyHost::LockDirectory(const std::string& path, LockWait wait, int* lock) {
  if (const int error = Fails(HostOp::kLock)) return error;
  if (!HandlesLeft()) return EMFILE;
  const std::optional<Identity> directory = DirectoryAt(path);
  if (directory) {
    const auto held = held_elsewhere_.find(*directory);
    if (held != held_elsewhere_.end()) {
      // No time really passes. A wait of kASecond against a hold of 1000 ms or more fails at once;
      // against 999 ms, or with another kind of wait, the hold counts as over and is forgotten.
      if (wait == LockWait::kASecond && held->second >= std::chrono::seconds(1)) {
        return EWOULDBLOCK;
      }
      held_elsewhere_.erase(held);
    }
  }
  const HostStatus status = ForwardingHost::LockDirectory(path, wait, lock);
  // If the path could not be identified, the lock is still recorded, under an empty identity, so
  // that it counts towards the handle limit.
  if (status == 0) locks_[*lock] = directory.value_or(Identity{});
  return status;
}

void FaultyHost::Unlock(int lock) {
  // Frees the lock's place under the handle limit.
  locks_.erase(lock);
  ForwardingHost::Unlock(lock);
}

}  // namespace tarnvel
