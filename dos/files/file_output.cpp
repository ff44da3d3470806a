#include "dos/files/file_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

#include "dos/files/host_errors.h"
#include "dos/run/run_error.h"

namespace tarnvel {
namespace {

// The blocks in which a file is read back to count the lines it holds.
constexpr std::size_t kReadBackBlock = 512;

constexpr HostAccess kAppendAccess[] = {HostAccess::kReadWrite};
// Read and write access, else write only, else read only: the open itself
// succeeds wherever any access is granted.
constexpr HostAccess kByteAccesses[] = {HostAccess::kReadWrite, HostAccess::kWrite,
                                        HostAccess::kRead};

// A read may deliver less than asked (a network file system does), so it
// goes on until want bytes are in or the file ends; size is how many came.
HostStatus ReadUpTo(HostFileSystem& host, int handle, std::int64_t from, char* into,
                    std::size_t want, std::size_t* size) {
  *size = 0;
  while (*size < want) {
    std::size_t got = 0;
    const HostStatus status = host.ReadAt(handle, from + static_cast<std::int64_t>(*size),
                                          into + *size, want - *size, &got);
    if (status != 0) return status;
    if (got == 0) break;
    *size += got;
  }
  return 0;
}

// Where an append to a file of length bytes starts, given its last bytes
// from offset from on: at the first end-of-data mark among them, else at
// the end.
std::int64_t AppendPositionIn(std::int64_t length, std::int64_t from, const char* tail,
                              std::size_t size) {
  const void* const mark = std::memchr(tail, kEndOfData, size);
  if (mark == nullptr) return length;
  return from + (static_cast<const char*>(mark) - tail);
}

// The CR LF pairs the file holds from offset from up to offset to, read
// back from it in blocks.
HostStatus CountLineEnds(HostFileSystem& host, int handle, std::int64_t from, std::int64_t to,
                         long* ends) {
  std::array<char, kReadBackBlock> block{};
  *ends = 0;
  char before = '\0';
  for (std::int64_t at = from; at < to;) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), to - at));
    std::size_t got = 0;
    if (const HostStatus status = ReadUpTo(host, handle, at, block.data(), want, &got)) {
      return status;
    }
    for (std::size_t i = 0; i < got; ++i) {
      if (before == '\r' && block[i] == '\n') ++*ends;
      before = block[i];
    }
    if (got < want) break;
    at += static_cast<std::int64_t>(got);
  }
  return 0;
}

}  // namespace

std::size_t FileOutput::ReadBytesAt(const OutputFile& file, std::int64_t from, char* into,
                                    std::size_t want, RaiseSite site) {
  std::size_t size = 0;
  if (const HostStatus status = ReadUpTo(host_, file.handle, from, into, want, &size)) {
    RaiseOn(SubjectOf(file), ErrorForHostFailure(status, HostAction::kOpenForWriting), site, {},
            status);
  }
  return size;
}

// Where an append starts: the first end-of-data mark among the last 128
// bytes, so that a file ended DOS-fashion with 0x1A is continued over its
// mark; otherwise the end of the file. The tail read stays remembered, so
// that a failed write can put back what it went over.
std::int64_t FileOutput::AppendPosition(OutputFile& file, RaiseSite site) {
  const std::int64_t length = file.length_at_open;
  const std::int64_t from = std::max<std::int64_t>(0, length - kAppendMarkWindow);
  AppendTail& append_tail = append_tail_;
  AssignName(append_tail.resolved, append_tail.resolved_generation, file.resolved,
             file.resolved_generation);
  append_tail.from = from;
  append_tail.size = ReadBytesAt(file, from, append_tail.bytes.data(),
                                 static_cast<std::size_t>(length - from), site);
  return AppendPositionIn(length, from, append_tail.bytes.data(), append_tail.size);
}

// The bytes that a failed write went over, up to the length the file had at
// its open, are put back from the tail read when the append position was
// found: a file that ended in an end-of-data mark keeps it.
void FileOutput::RestoreOverwritten(const OutputFile& file, std::size_t written) {
  const AppendTail& append_tail = append_tail_;
  const std::int64_t tail_end = append_tail.from + static_cast<std::int64_t>(append_tail.size);
  if (!SameName(append_tail.resolved, append_tail.resolved_generation, file.resolved,
                file.resolved_generation) ||
      tail_end != file.length_at_open) {
    return;
  }
  const std::int64_t begin = std::max(file.offset, append_tail.from);
  const std::int64_t end = std::min(file.offset + static_cast<std::int64_t>(written), tail_end);
  if (begin >= end) return;
  std::size_t put = 0;
  host_.WriteAt(file.handle, begin, append_tail.bytes.data() + (begin - append_tail.from),
                static_cast<std::size_t>(end - begin), &put);
}

// A write that did not go through whole is taken back: what it overwrote is
// put back and the file cut to the length it had before the write
// (length), so the file never ends in a torn line; the file is then closed.
// status is the host's answer, 0 when it took fewer bytes than asked.
void FileOutput::FailWrite(OutputFile& file, std::size_t written, std::int64_t length, int error,
                           HostStatus status, RaiseSite site) {
  if (written > 0) {
    RestoreOverwritten(file, written);
    HostInfo now;
    if (host_.Describe(file.handle, &now) == 0 && now.size > length) {
      host_.Truncate(file.handle, length);
    }
  }
  files_.Discard(file);
  RaiseOn(SubjectOf(file), error, site,
          status == 0 ? "the host took fewer bytes than asked (disk full or file size limit)" : "",
          status);
}

OutputFile& FileOutput::OpenForAppending(std::string_view name, int number, RaiseSite site) {
  const std::string_view resolved = names_.CheckOpen(
      name, number, {FileMode::kInput, FileMode::kAppend, FileMode::kByteAccess}, site);
  const std::uint64_t generation = names_.ResolvedGeneration();
  OutputFile& file = files_.Spare<OutputFile>(number);
  opening_.Open({name, resolved}, generation, kAppendAccess, file, site);
  file.mode = FileMode::kAppend;
  AssignName(file.resolved, file.resolved_generation, resolved, generation);
  file.number = number;
  file.offset = AppendPosition(file, site);
  return file;
}

std::int32_t FileOutput::NextPosition(int number, RaiseSite site) {
  return NextPosition(Numbered(number, site), site);
}

std::int32_t FileOutput::NextPosition(const OutputFile& file, RaiseSite site) {
  // A position is a signed 32-bit number: a file too long for it cannot be
  // continued, and a position wrapped round would write over its head.
  if (file.offset >= std::numeric_limits<std::int32_t>::max()) {
    RaiseOn(SubjectOf(file), kBadRecordNumber, site);
  }
  return static_cast<std::int32_t>(file.offset + 1);
}

OutputFile& FileOutput::OpenForByteAccess(std::string_view name, int number, RaiseSite site) {
  const std::string_view resolved = names_.CheckOpen(name, number, {FileMode::kAppend}, site);
  const std::uint64_t generation = names_.ResolvedGeneration();
  OutputFile& file = files_.Spare<OutputFile>(number);
  opening_.Open({name, resolved}, generation, kByteAccesses, file, site);
  file.mode = FileMode::kByteAccess;
  AssignName(file.resolved, file.resolved_generation, resolved, generation);
  file.number = number;
  return file;
}

void FileOutput::SetPosition(int number, std::int32_t position, RaiseSite site) {
  SetPosition(Numbered(number, site), position, site);
}

void FileOutput::SetPosition(OutputFile& file, std::int32_t position, RaiseSite site) {
  if (position <= 0) RaiseOn(SubjectOf(file), kBadRecordNumber, site);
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
  WriteBytes(Numbered(number, site), bytes, site);
}

void FileOutput::WriteBytes(OutputFile& file, std::string_view bytes, RaiseSite site) {
  if (file.mode != FileMode::kByteAccess) RaiseOn(SubjectOf(file), kBadFileMode, site);
  if (bytes.empty()) return;
  if (!file.writable) {
    RaiseOn(SubjectOf(file), kPathFileAccessError, site,
            "the host lets the file be opened for reading only");
  }
  if (file.offset < file.length_at_open && file.readable) {
    OverwriteBytes(file, bytes, site);
  } else {
    AppendBytes(file, std::max(file.offset, file.length_at_open), bytes, site);
  }
}

// A write that did not go through whole fails the run.
void FileOutput::CheckWritten(OutputFile& file, std::string_view bytes, std::size_t written,
                              HostStatus status, std::int64_t length, RaiseSite site) {
  if (status != 0) {
    FailWrite(file, written, length, ErrorForHostFailure(status, HostAction::kWrite), status, site);
  }
  if (written < bytes.size()) FailWrite(file, written, length, kDiskFull, 0, site);
}

// At the end of the file the bytes go where the file ends at the moment of
// the write: a file that another program cut meanwhile gets them at its new
// end, never after a hole that reads as NUL bytes. They are taken to go at
// end, where the file ended as this run last saw it: a cut in the moment
// between is seen at the next append, which then goes in before the end
// this one is taken to have left.
void FileOutput::AppendBytes(OutputFile& file, std::int64_t end, std::string_view bytes,
                             RaiseSite site) {
  file.offset = end;
  std::size_t written = 0;
  const HostStatus status = host_.Append(file.handle, bytes.data(), bytes.size(), &written);
  CheckWritten(file, bytes, written, status, file.offset, site);
  RecordWrite(file, bytes, true, site);
  file.offset += static_cast<std::int64_t>(written);
}

// Over the file's own bytes (an end-of-data mark near its end) the write
// goes at its position. Whether the file was cut under it shows afterwards
// in the bytes before that position: a cut leaves a hole of NUL bytes
// there. The bytes then go to the end of what the file really holds.
void FileOutput::OverwriteBytes(OutputFile& file, std::string_view bytes, RaiseSite site) {
  const std::int64_t from = std::max<std::int64_t>(0, file.offset - kAppendMarkWindow);
  const auto want = static_cast<std::size_t>(file.offset - from);
  std::array<char, kAppendMarkWindow> before{};
  if (const std::size_t got = ReadBytesAt(file, from, before.data(), want, site); got < want) {
    AppendBytes(file, from + static_cast<std::int64_t>(got), bytes, site);
    return;
  }
  std::size_t written = 0;
  const HostStatus status =
      host_.WriteAt(file.handle, file.offset, bytes.data(), bytes.size(), &written);
  CheckWritten(file, bytes, written, status, file.length_at_open, site);
  std::array<char, kAppendMarkWindow> after{};
  if (ReadBytesAt(file, from, after.data(), want, site) < want ||
      !std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(want),
                  after.begin())) {
    MoveToEndOfData(file, bytes, site);
    return;
  }
  RecordWrite(file, bytes, false, site);
  file.offset += static_cast<std::int64_t>(written);
}

// The file was cut under a write: its data end where the NUL bytes of the
// hole before the write begin. It is cut there, which takes the write back
// too, and the bytes are appended.
void FileOutput::MoveToEndOfData(OutputFile& file, std::string_view bytes, RaiseSite site) {
  HostInfo now;
  if (const HostStatus status = host_.Describe(file.handle, &now); status != 0) {
    RaiseHostFailure(SubjectOf(file), status, HostAction::kWrite, site);
  }
  std::int64_t end = std::min(file.offset, now.size);
  std::array<char, kAppendMarkWindow> chunk{};
  while (end > 0) {
    const std::int64_t from = std::max<std::int64_t>(0, end - kAppendMarkWindow);
    const std::size_t got =
        ReadBytesAt(file, from, chunk.data(), static_cast<std::size_t>(end - from), site);
    const auto data = std::find_if(std::make_reverse_iterator(chunk.begin() + got), chunk.rend(),
                                   [](char c) { return c != '\0'; });
    if (data != chunk.rend()) {
      end = from + (chunk.rend() - data);
      break;
    }
    end = from;
  }
  if (const HostStatus status = host_.Truncate(file.handle, end); status != 0) {
    RaiseHostFailure(SubjectOf(file), status, HostAction::kWrite, site);
  }
  AppendBytes(file, end, bytes, site);
}

// The record of writes follows the file as this write's append found it.
void FileOutput::RecordWrite(const OutputFile& file, std::string_view bytes, bool at_end,
                             RaiseSite site) {
  const AppendTail& append_tail = append_tail_;
  const FileEnd found{
      append_tail.resolved, append_tail.from, {append_tail.bytes.data(), append_tail.size}};
  const std::optional<std::int64_t> loss_from = writes_.LossFrom(file, file.offset);
  const long held = loss_from ? LineEndsBefore(file, *loss_from, site) : 0;
  writes_.Note(file, file.offset, bytes, at_end, found, held);
}

// The CR LF pairs the file holds from offset from up to the write in hand.
// A file the host lets be written only cannot be read back, and no line of
// it is counted.
long FileOutput::LineEndsBefore(const OutputFile& file, std::int64_t from, RaiseSite site) {
  if (!file.readable) return 0;
  long ends = 0;
  if (const HostStatus status = CountLineEnds(host_, file.handle, from, file.offset, &ends)) {
    RaiseOn(SubjectOf(file), ErrorForHostFailure(status, HostAction::kOpenForWriting), site, {},
            status);
  }
  return ends;
}

// The file is opened once more and its append position found as a next
// append would find it. A file that has gone holds none of the lines; one
// that cannot be opened or read is not looked into.
void FileOutput::LookAtLastWrite() {
  if (writes_.made() == 0) return;
  OutputFile file;
  file.resolved = writes_.resolved();
  file.host_path = writes_.host_path();
  const HostStatus opened = opening_.OpenToReadAgain(file);
  if (opened == ENOENT || opened == ENOTDIR) writes_.NoteEnd(file, 0, 0);
  if (opened != 0) return;
  NoteEndAsFound(file);
  host_.Close(file.handle);
}

// Where a next append to the open file would go, and the line ends before
// that, into the record.
void FileOutput::NoteEndAsFound(OutputFile& file) {
  if (host_.Describe(file.handle, &file.info) != 0) return;
  const std::int64_t length = file.info.size;
  const std::int64_t from = std::max<std::int64_t>(0, length - kAppendMarkWindow);
  std::array<char, kAppendMarkWindow> tail{};
  std::size_t size = 0;
  if (ReadUpTo(host_, file.handle, from, tail.data(), static_cast<std::size_t>(length - from),
               &size) != 0) {
    return;
  }
  const std::int64_t position = AppendPositionIn(length, from, tail.data(), size);
  long held = 0;
  if (const std::optional<std::int64_t> loss_from = writes_.LossFrom(file, position);
      loss_from && CountLineEnds(host_, file.handle, *loss_from, position, &held) != 0) {
    return;
  }
  writes_.NoteEnd(file, position, held);
}

// A file open for reading has no position to write at.
OutputFile& FileOutput::Numbered(int number, RaiseSite site) {
  const OpenFile* open = files_.Find(number);
  if (!open) RaiseError(kBadFileNameOrNumber, site);
  OutputFile* file = files_.Find<OutputFile>(number);
  if (!file) RaiseOn(SubjectOf(*open), kBadFileMode, site);
  return *file;
}

}  // namespace tarnvel
