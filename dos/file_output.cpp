#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "dos/file_service.h"
#include "dos/file_table.h"
#include "dos/host_errors.h"
#include "dos/host_lookup.h"
#include "dos/run_activity.h"
#include "dos/run_context.h"
#include "dos/run_error.h"
#include "platform/host_fs.h"

namespace tarnvel {
namespace {

constexpr HostAccess kAppendAccess[] = {HostAccess::kReadWrite};
// Read and write access, else write only, else read only: the open itself
// succeeds wherever any access is granted.
constexpr HostAccess kByteAccesses[] = {HostAccess::kReadWrite, HostAccess::kWrite,
                                        HostAccess::kRead};

// Where an append starts: the first end-of-data mark among the last 128
// bytes, so that a file ended DOS-fashion with 0x1A is continued over its
// mark; otherwise the end of the file. The tail read stays remembered, so
// that a failed write can put back what it went over.
std::int64_t AppendPosition(OpenFile& file, CallSite where) {
  const std::int64_t length = file.length_at_open;
  const std::int64_t from = std::max<std::int64_t>(0, length - kAppendMarkWindow);
  AppendTail& append_tail = Files().append_tail;
  append_tail.resolved = file.resolved;
  append_tail.from = from;
  append_tail.size = 0;
  // A read may deliver less than asked (a network file system does), so it
  // goes on until the tail is complete or the file ends.
  const auto want = static_cast<std::size_t>(length - from);
  while (append_tail.size < want) {
    char* const into = append_tail.bytes.data() + append_tail.size;
    const std::int64_t at = from + static_cast<std::int64_t>(append_tail.size);
    std::size_t got = 0;
    const HostStatus status = Host().ReadAt(file.handle, at, into, want - append_tail.size, &got);
    if (status != 0) {
      RaiseOnFile(file, ErrorForHostFailure(status, HostAction::kOpenForWriting), where, status);
    }
    if (got == 0) break;
    append_tail.size += got;
  }
  const auto* const begin = append_tail.bytes.begin();
  const auto* const end = begin + append_tail.size;
  const auto* const mark = std::find(begin, end, kEndOfData);
  return mark != end ? from + (mark - begin) : length;
}

// Looks the name up for an open with write access: the entry found, or the
// place where a missing file is created.
HostLookup LookUpForWriting(const Text& resolved, CallSite where) {
  HostLookup found = LookUpHostPath(Host(), resolved, &Files().directory_memo);
  if (found.status != 0 && found.status != ENOENT) {
    RaiseLookUpFailure(found, HostAction::kOpenForWriting, where);
  }
  NoteHostPath(found.host_path);
  if (found.status == 0 && RefusedForWriting(found.info)) RefuseWriting(found.info, where);
  return found;
}

struct HostOpen {
  int handle = -1;
  HostInfo info;
  bool writable = true;
};

// Opens path with the first of accesses that the host grants (a refusal
// moves on to the next), and learns the open file's facts from its handle:
// the open's answer.
HostStatus OpenWithAccess(const std::string& path, std::span<const HostAccess> accesses,
                          bool create, HostOpen* opened, CallSite where) {
  HostStatus status = EACCES;
  for (const HostAccess access : accesses) {
    status = Host().Open(path, access, create, &opened->handle);
    opened->writable = access != HostAccess::kRead;
    if (status != EACCES && status != EPERM) break;
  }
  if (status != 0) return status;
  if (const HostStatus described = Host().Describe(opened->handle, &opened->info); described != 0) {
    Host().Close(opened->handle);
    RaiseHostFailure(path, described, HostAction::kOpenForWriting, where);
  }
  return 0;
}

// The open file is refused as the look-up would have refused it.
void CheckOpenedForWriting(const HostOpen& opened, CallSite where) {
  if (!RefusedForWriting(opened.info)) return;
  Host().Close(opened.handle);
  RefuseWriting(opened.info, where);
}

// An open of a remembered entry failed: the entry's own facts decide, as the
// look-up before the open would have.
[[noreturn]] void FailOpenForWriting(const std::string& path, HostStatus status, CallSite where) {
  HostInfo info;
  if (Host().Stat(path, &info) == 0 && RefusedForWriting(info)) RefuseWriting(info, where);
  RaiseHostFailure(path, status, HostAction::kOpenForWriting, where);
}

// Only an entry found under its DOS form exactly is remembered: the look-up
// tries that name first, so opening it straight away finds what the look-up
// would find.
void RememberEntry(const Text& resolved, const std::string& host_path) {
  const std::string_view dos_name = std::string_view(resolved).substr(resolved.rfind('\\') + 1);
  const std::string_view host_name = std::string_view(host_path).substr(host_path.rfind('/') + 1);
  if (dos_name != host_name) return;
  RememberedEntry& remembered_entry = Files().remembered_entry;
  remembered_entry.resolved = resolved;
  remembered_entry.host_path = host_path;
}

// Opens the file that resolved names with write access, creating it when it
// is missing. The file a run appends to is opened by its remembered host
// path at once, without looking it up; when it has gone, it is looked up
// afresh.
HostOpen OpenForOutput(const Text& resolved, std::span<const HostAccess> accesses, CallSite where) {
  HostOpen opened;
  const RememberedEntry& remembered_entry = Files().remembered_entry;
  if (remembered_entry.resolved == resolved) {
    NoteHostPath(remembered_entry.host_path);
    const HostStatus status =
        OpenWithAccess(remembered_entry.host_path, accesses, false, &opened, where);
    if (status == 0) {
      CheckOpenedForWriting(opened, where);
      return opened;
    }
    if (status != ENOENT) FailOpenForWriting(remembered_entry.host_path, status, where);
  }
  const HostLookup found = LookUpForWriting(resolved, where);
  const HostStatus status = OpenWithAccess(found.host_path, accesses, true, &opened, where);
  if (status != 0) RaiseHostFailure(found.host_path, status, HostAction::kOpenForWriting, where);
  CheckOpenedForWriting(opened, where);
  RememberEntry(resolved, found.host_path);
  return opened;
}

// The bytes that a failed write went over, up to the length the file had at
// its open, are put back from the tail read when the append position was
// found: a file that ended in an end-of-data mark keeps it.
void RestoreOverwritten(const OpenFile& file, std::size_t written) {
  const AppendTail& append_tail = Files().append_tail;
  const std::int64_t tail_end = append_tail.from + static_cast<std::int64_t>(append_tail.size);
  if (append_tail.resolved != file.resolved || tail_end != file.length_at_open) return;
  const std::int64_t begin = std::max(file.offset, append_tail.from);
  const std::int64_t end = std::min(file.offset + static_cast<std::int64_t>(written), tail_end);
  if (begin >= end) return;
  std::size_t put = 0;
  Host().WriteAt(file.handle, begin, append_tail.bytes.data() + (begin - append_tail.from),
                 static_cast<std::size_t>(end - begin), &put);
}

// A write that did not go through whole is taken back: what it overwrote is
// put back and the file cut to the length it had, so the file never ends in
// a torn line; the file is then closed. status is the host's answer, 0 when
// it took fewer bytes than asked.
[[noreturn]] void FailWrite(OpenFile& file, std::size_t written, int error, HostStatus status,
                            CallSite where) {
  RestoreOverwritten(file, written);
  HostInfo now;
  if (Host().Describe(file.handle, &now) == 0 && now.size > file.length_at_open) {
    Host().Truncate(file.handle, file.length_at_open);
  }
  Host().Close(file.handle);
  RemoveOpenFile(file);
  NoteHostError(status);
  if (status == 0) {
    NoteHint(error, {"the host took fewer bytes than asked (disk full or file size limit)"});
  }
  RaiseError(error, where);
}

}  // namespace

void OpenForAppending(std::string_view name, int number, CallSite where) {
  const Doing doing(FileOperation::kOpenForAppending);
  Text resolved = CheckOpen(name, number, where);
  if (IsOpenInMode(resolved, {FileMode::kInput, FileMode::kAppend, FileMode::kByteAccess})) {
    RaiseAlreadyOpen(where);
  }
  const HostOpen opened = OpenForOutput(resolved, kAppendAccess, where);
  OpenFile& file = AddOpenFile(number, FileMode::kAppend, std::move(resolved), opened.handle);
  file.length_at_open = opened.info.size;
  file.offset = AppendPosition(file, where);
}

std::int32_t NextPosition(int number, CallSite where) {
  const OpenFile& file = OpenFileNumbered(number, where);
  // A position is a signed 32-bit number: a file too long for it cannot be
  // continued, and a position wrapped round would write over its head.
  if (file.offset >= std::numeric_limits<std::int32_t>::max()) {
    RaiseError(kBadRecordNumber, where);
  }
  return static_cast<std::int32_t>(file.offset + 1);
}

void OpenForByteAccess(std::string_view name, int number, CallSite where) {
  const Doing doing(FileOperation::kOpenForByteAccess);
  Text resolved = CheckOpen(name, number, where);
  if (IsOpenInMode(resolved, {FileMode::kAppend})) RaiseAlreadyOpen(where);
  const HostOpen opened = OpenForOutput(resolved, kByteAccesses, where);
  OpenFile& file = AddOpenFile(number, FileMode::kByteAccess, std::move(resolved), opened.handle);
  file.writable = opened.writable;
  file.length_at_open = opened.info.size;
}

void SetPosition(int number, std::int32_t position, CallSite where) {
  OpenFile& file = OpenFileNumbered(number, where);
  if (position <= 0) RaiseError(kBadRecordNumber, where);
  file.offset = position - 1;
}

void WriteBytes(int number, std::string_view bytes, CallSite where) {
  const Doing doing(FileOperation::kWrite);
  OpenFile& file = OpenFileNumbered(number, where);
  if (file.mode != FileMode::kByteAccess) RaiseError(kBadFileMode, where);
  if (bytes.empty()) return;
  if (!file.writable) {
    NoteHint(kPathFileAccessError, {"the host lets the file be opened for reading only"});
    RaiseOnFile(file, kPathFileAccessError, where);
  }
  std::size_t written = 0;
  HostStatus status =
      Host().WriteAt(file.handle, file.offset, bytes.data(), bytes.size(), &written);
  if (status != 0) {
    FailWrite(file, written, ErrorForHostFailure(status, HostAction::kWrite), status, where);
  }
  if (written < bytes.size()) FailWrite(file, written, kDiskFull, 0, where);
  file.offset += static_cast<std::int64_t>(written);
}

}  // namespace tarnvel
