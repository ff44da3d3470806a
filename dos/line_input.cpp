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

[[noreturn]] void RaiseLineTooLong(const OpenFile& file, CallSite where) {
  NoteHint(kIllegalFunctionCall, {"the line is longer than 32,766 characters "
                                  "(LF line ends? convert with unix2dos)"});
  RaiseOnFile(file, kIllegalFunctionCall, where);
}

// The next byte of an input file without taking it, or -1 at the end of the
// data. Blocks of 512 bytes are fetched from the host as they are needed.
int PeekByte(OpenFile& file, CallSite where) {
  if (file.at_end) return -1;
  if (file.block_used == file.block_length) {
    const std::size_t want = file.byte_stream ? 1 : kFileBlockSize;
    std::size_t got = 0;
    const HostStatus status = Host().Read(file.handle, file.block.data(), want, &got);
    if (status != 0) {
      RaiseOnFile(file, ErrorForHostFailure(status, HostAction::kRead), where, status);
    }
    file.block_used = 0;
    file.block_length = got;
    if (got == 0) {
      file.at_end = true;
      return -1;
    }
  }
  const char c = file.block[file.block_used];
  if (c == kEndOfData && !file.byte_stream) {
    file.at_end = true;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

void AppendToLine(const OpenFile& file, Text& line, char c, CallSite where) {
  if (line.size() == kMaxLineLength) RaiseLineTooLong(file, where);
  line += c;
}

// The bytes a line reader must look at one by one: the line ends, the NUL
// that is dropped and the end-of-data mark. Every other byte is plain data.
constexpr std::array<bool, 256> MakeSpecialBytes() {
  std::array<bool, 256> table{};
  table['\r'] = table['\n'] = table['\0'] = table[kEndOfData] = true;
  return table;
}

constexpr std::array<bool, 256> kSpecialBytes = MakeSpecialBytes();

std::uint64_t LoadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether any of the 8 bytes is below 0x20, as every special byte is: text
// is skipped a word at a time until one might be near.
bool HasControlByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  return ((word - kOnes * 0x20) & ~word & (kOnes * 0x80)) != 0;
}

// Takes the plain bytes from the current one up to the next special byte in
// the block into the line at once. The line limit falls where it would for
// bytes added one at a time: the byte that would overflow it is taken and
// the run ends.
void TakePlainRun(OpenFile& file, Text& line, CallSite where) {
  const char* const begin = file.block.data() + file.block_used;
  const char* const end = file.block.data() + file.block_length;
  const char* stop = begin;
  for (;;) {
    while (end - stop >= 8 && !HasControlByte(LoadWord(stop))) stop += 8;
    if (stop == end || kSpecialBytes[static_cast<unsigned char>(*stop)]) break;
    ++stop;
  }
  const auto length = static_cast<std::size_t>(stop - begin);
  const std::size_t room = kMaxLineLength - line.size();
  if (length > room) {
    line.append(begin, room);
    file.block_used += room + 1;
    RaiseLineTooLong(file, where);
  }
  line.append(begin, length);
  file.block_used += length;
}

}  // namespace

void OpenForReading(std::string_view name, int number, CallSite where) {
  const Doing doing(FileOperation::kOpenForReading);
  Text resolved = CheckOpen(name, number, where);
  if (IsOpenInMode(resolved, {FileMode::kAppend})) RaiseAlreadyOpen(where);
  const HostLookup found = LookUpHostPath(Host(), resolved, &Files().directory_memo);
  if (found.status != 0) RaiseLookUpFailure(found, HostAction::kOpenForReading, where);
  NoteHostPath(found.host_path);
  if (found.info.kind == HostKind::kDirectory) {
    NoteHint(kPathFileAccessError, {"it is a directory"});
    RaiseError(kPathFileAccessError, where);
  }
  int handle = -1;
  const HostStatus status = Host().Open(found.host_path, HostAccess::kRead, false, &handle);
  if (status != 0) RaiseHostFailure(found.host_path, status, HostAction::kOpenForReading, where);
  OpenFile& file = AddOpenFile(number, FileMode::kInput, std::move(resolved), handle);
  file.host_path = found.host_path;
  file.byte_stream = found.info.kind == HostKind::kCharDevice || found.info.kind == HostKind::kFifo;
}

void ReadLine(int number, Text& line, CallSite where) {
  const Doing doing(FileOperation::kRead);
  OpenFile& file = OpenFileNumbered(number, where);
  if (PeekByte(file, where) < 0) RaiseOnFile(file, kInputPastEnd, where);
  line.clear();
  // A CR right after an LF of the same line is data, not a line end.
  bool after_line_feed = false;
  for (int c = PeekByte(file, where); c >= 0; c = PeekByte(file, where)) {
    if (!kSpecialBytes[c]) {
      TakePlainRun(file, line, where);
      after_line_feed = false;
      continue;
    }
    ++file.block_used;
    if (c == '\r' && !after_line_feed) {
      if (PeekByte(file, where) == '\n') ++file.block_used;
      break;
    }
    after_line_feed = c == '\n';
    if (c != '\0') AppendToLine(file, line, static_cast<char>(c), where);
  }
  ++file.lines_read;
}

bool AtEndOfFile(int number, CallSite where) {
  const Doing doing(FileOperation::kRead);
  return PeekByte(OpenFileNumbered(number, where), where) < 0;
}

}  // namespace tarnvel
