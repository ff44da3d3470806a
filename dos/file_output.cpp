#include "dos/file_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "dos/host_errors.h"
#include "dos/run_error.h"

namespace tarnvel {
namespace {

constexpr HostAccess kAppendAccess[] = {HostAccess::kReadWrite};
// Read and write access, else write only, else read only: the open itself
// succeeds wherever any access is granted.
constexpr HostAccess kByteAccesses[] = {HostAccess::kReadWrite, HostAccess::kWrite,
                                        HostAccess::kRead};

}  // namespace

// Where an append starts: the first end-of-data mark among the last 128
// bytes, so that a file ended DOS-fashion with 0x1A is continued over its
// mark; otherwise the end of the file. The tail read stays remembered, so
// that a failed write can put back what it went over.
std::int64_t FileOutput::AppendPosition(OutputFile& file, RaiseSite site) {
  const std::int64_t length = file.length_at_open;
  const std::int64_t from = std::max<std::int64_t>(0, length - kAppendMarkWindow);
  AppendTail& append_tail = append_tail_;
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
    const HostStatus status =
        files_.host().ReadAt(file.handle, at, into, want - append_tail.size, &got);
    if (status != 0) {
      files_.activity().NoteHostError(status);
      RaiseError(ErrorForHostFailure(status, HostAction::kOpenForWriting), site);
    }
    if (got == 0) break;
    append_tail.size += got;
  }
  const void* const mark = std::memchr(append_tail.bytes.data(), kEndOfData, append_tail.size);
  if (mark == nullptr) return length;
  return from + (static_cast<const char*>(mark) - append_tail.bytes.data());
}

// Looks the name up for an open with write access: the entry found, or the
// place where a missing file is created.
HostLookup FileOutput::LookUpForWriting(const Text& resolved, RaiseSite site) {
  HostLookup found = files_.LookUp(resolved);
  if (found.status != 0 && found.status != ENOENT) {
    files_.RaiseLookUpFailure(found, HostAction::kOpenForWriting, site);
  }
  files_.activity().NoteHostPath(found.host_path);
  if (found.status == 0 && RefusedForWriting(found.info)) {
    RefuseWriting(files_.activity(), found.info, site);
  }
  // The file would be created where a third user's entry of that very name
  // stands, in a folder anyone can write in: an open there writes into
  // whatever that user put there.
  if (found.status == ENOENT && found.passed_over == found.host_path) {
    files_.activity().NoteHint(
        kPathFileAccessError,
        {"it belongs to user ", std::to_string(found.passed_over_owner),
         ", not to you or the folder's owner, in a folder anyone can write in: the run does not "
         "write into another user's file there"});
    RaiseError(kPathFileAccessError, site);
  }
  return found;
}

// Opens path with the first of accesses that the host grants (a refusal
// moves on to the next), and learns the open file's facts from its handle:
// the open's answer.
HostStatus FileOutput::OpenWithAccess(const std::string& path, std::span<const HostAccess> accesses,
                                      bool create, HostOpen* opened, RaiseSite site) {
  HostStatus status = EACCES;
  for (const HostAccess access : accesses) {
    status = files_.host().Open(path, access, create, &opened->handle);
    opened->readable = access != HostAccess::kWrite;
    opened->writable = access != HostAccess::kRead;
    if (status != EACCES && status != EPERM) break;
  }
  if (status != 0) return status;
  const HostStatus described = files_.host().Describe(opened->handle, &opened->info);
  if (described != 0) {
    files_.host().Close(opened->handle);
    files_.RaiseHostFailure(path, described, HostAction::kOpenForWriting, site);
  }
  return 0;
}

// The open file is refused as the look-up would have refused it.
void FileOutput::CheckOpenedForWriting(const HostOpen& opened, RaiseSite site) {
  if (!RefusedForWriting(opened.info)) return;
  files_.host().Close(opened.handle);
  RefuseWriting(files_.activity(), opened.info, site);
}

// An open of a remembered entry failed: the entry's own facts decide, as the
// look-up before the open would have.
void FileOutput::FailOpenForWriting(const std::string& path, HostStatus status, RaiseSite site) {
  HostInfo info;
  if (files_.host().Stat(path, &info) == 0 && RefusedForWriting(info)) {
    RefuseWriting(files_.activity(), info, site);
  }
  files_.RaiseHostFailure(path, status, HostAction::kOpenForWriting, site);
}

// Only an entry found under its DOS form exactly is remembered: the look-up
// tries that name first, so opening it straight away finds what the look-up
// would find.
void FileOutput::RememberEntry(const Text& resolved, const std::string& host_path) {
  const std::string_view dos_name = std::string_view(resolved).substr(resolved.rfind('\\') + 1);
  const std::string_view host_name = std::string_view(host_path).substr(host_path.rfind('/') + 1);
  if (dos_name != host_name) return;
  remembered_entry_.resolved = resolved;
  remembered_entry_.host_path = host_path;
}

// Opens the file that resolved names with write access, creating it when it
// is missing. The file a run appends to is opened by its remembered host
// path at once, without looking it up; when it has gone, it is looked up
// afresh.
FileOutput::HostOpen FileOutput::OpenForOutput(const Text& resolved,
                                               std::span<const HostAccess> accesses,
                                               RaiseSite site) {
  HostOpen opened;
  const RememberedEntry& remembered_entry = remembered_entry_;
  if (remembered_entry.resolved == resolved) {
    files_.activity().NoteHostPath(remembered_entry.host_path);
    const HostStatus status =
        OpenWithAccess(remembered_entry.host_path, accesses, false, &opened, site);
    if (status == 0) {
      CheckOpenedForWriting(opened, site);
      return opened;
    }
    if (status != ENOENT) FailOpenForWriting(remembered_entry.host_path, status, site);
  }
  const HostLookup found = LookUpForWriting(resolved, site);
  const HostStatus status = OpenWithAccess(found.host_path, accesses, true, &opened, site);
  if (status != 0) {
    files_.RaiseHostFailure(found.host_path, status, HostAction::kOpenForWriting, site);
  }
  CheckOpenedForWriting(opened, site);
  RememberEntry(resolved, found.host_path);
  return opened;
}

// The bytes that a failed write went over, up to the length the file had at
// its open, are put back from the tail read when the append position was
// found: a file that ended in an end-of-data mark keeps it.
void FileOutput::RestoreOverwritten(const OutputFile& file, std::size_t written) {
  const AppendTail& append_tail = append_tail_;
  const std::int64_t tail_end = append_tail.from + static_cast<std::int64_t>(append_tail.size);
  if (append_tail.resolved != file.resolved || tail_end != file.length_at_open) return;
  const std::int64_t begin = std::max(file.offset, append_tail.from);
  const std::int64_t end = std::min(file.offset + static_cast<std::int64_t>(written), tail_end);
  if (begin >= end) return;
  std::size_t put = 0;
  files_.host().WriteAt(file.handle, begin, append_tail.bytes.data() + (begin - append_tail.from),
                        static_cast<std::size_t>(end - begin), &put);
}

// A write that did not go through whole is taken back: what it overwrote is
// put back and the file cut to the length it had, so the file never ends in
// a torn line; the file is then closed. status is the host's answer, 0 when
// it took fewer bytes than asked.
void FileOutput::FailWrite(OutputFile& file, std::size_t written, int error, HostStatus status,
                           RaiseSite site) {
  RestoreOverwritten(file, written);
  HostInfo now;
  if (files_.host().Describe(file.handle, &now) == 0 && now.size > file.length_at_open) {
    files_.host().Truncate(file.handle, file.length_at_open);
  }
  files_.host().Close(file.handle);
  files_.Remove(file);
  files_.activity().NoteHostError(status);
  if (status == 0) {
    files_.activity().NoteHint(
        error, {"the host took fewer bytes than asked (disk full or file size limit)"});
  }
  RaiseError(error, site);
}

void FileOutput::OpenForAppending(std::string_view name, int number, RaiseSite site) {
  Text resolved = files_.CheckOpen(name, number, site);
  if (files_.IsOpenInMode(resolved, {FileMode::kInput, FileMode::kAppend, FileMode::kByteAccess})) {
    files_.RaiseAlreadyOpen(site);
  }
  const HostOpen opened = OpenForOutput(resolved, kAppendAccess, site);
  auto added =
      std::make_unique<OutputFile>(number, FileMode::kAppend, std::move(resolved), opened.handle);
  OutputFile& file = *added;
  files_.Add(std::move(added));
  file.length_at_open = opened.info.size;
  file.offset = AppendPosition(file, site);
}

std::int32_t FileOutput::NextPosition(int number, RaiseSite site) {
  const OutputFile& file = Numbered(number, site);
  // A position is a signed 32-bit number: a file too long for it cannot be
  // continued, and a position wrapped round would write over its head.
  if (file.offset >= std::numeric_limits<std::int32_t>::max()) {
    RaiseError(kBadRecordNumber, site);
  }
  return static_cast<std::int32_t>(file.offset + 1);
}

void FileOutput::OpenForByteAccess(std::string_view name, int number, RaiseSite site) {
  Text resolved = files_.CheckOpen(name, number, site);
  if (files_.IsOpenInMode(resolved, {FileMode::kAppend})) files_.RaiseAlreadyOpen(site);
  const HostOpen opened = OpenForOutput(resolved, kByteAccesses, site);
  auto file = std::make_unique<OutputFile>(number, FileMode::kByteAccess, std::move(resolved),
                                           opened.handle);
  file->readable = opened.readable;
  file->writable = opened.writable;
  file->length_at_open = opened.info.size;
  files_.Add(std::move(file));
}

void FileOutput::SetPosition(int number, std::int32_t position, RaiseSite site) {
  OutputFile& file = Numbered(number, site);
  if (position <= 0) RaiseError(kBadRecordNumber, site);
  file.offset = position - 1;
  // A position learnt at an earlier open can lie past the end of the file as
  // this open found it, when the file was removed or cut in between. The
  // bytes then go at the append position of the file as it is now, and never
  // after a hole that would read as NUL bytes.
  if (file.mode == FileMode::kByteAccess && file.offset > file.length_at_open) {
    file.offset = file.readable ? AppendPosition(file, site) : file.length_at_open;
  }
}

void FileOutput::WriteBytes(int number, std::string_view bytes, RaiseSite site) {
  OutputFile& file = Numbered(number, site);
  if (file.mode != FileMode::kByteAccess) RaiseError(kBadFileMode, site);
  if (bytes.empty()) return;
  if (!file.writable) {
    files_.activity().NoteHint(kPathFileAccessError,
                               {"the host lets the file be opened for reading only"});
    RaiseError(kPathFileAccessError, site);
  }
  std::size_t written = 0;
  HostStatus status =
      files_.host().WriteAt(file.handle, file.offset, bytes.data(), bytes.size(), &written);
  if (status != 0) {
    FailWrite(file, written, ErrorForHostFailure(status, HostAction::kWrite), status, site);
  }
  if (written < bytes.size()) FailWrite(file, written, kDiskFull, 0, site);
  RecordWrite(file, file.offset + static_cast<std::int64_t>(written));
  file.offset += static_cast<std::int64_t>(written);
}

// A write goes where the file as its opens found it ends (see SetPosition),
// so one that starts before the end of an earlier write shows that the file
// lost that write, to a removal, a cut or a shorter file in its place.
void FileOutput::RecordWrite(const OutputFile& file, std::int64_t end) {
  if (writes_.resolved != file.resolved) writes_ = Writes{file.resolved, 0, {}};
  while (!writes_.ends.empty() && writes_.ends.back() > file.offset) writes_.ends.pop_back();
  writes_.ends.push_back(end);
  ++writes_.made;
}

// A file open for reading has no position to write at.
OutputFile& FileOutput::Numbered(int number, RaiseSite site) {
  OpenFile* file = files_.Find(number);
  if (!file) RaiseError(kBadFileNameOrNumber, site);
  if (file->mode == FileMode::kInput) RaiseError(kBadFileMode, site);
  return static_cast<OutputFile&>(*file);
}

}  // namespace tarnvel
