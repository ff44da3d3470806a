#include "dos/files/line_input.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "dos/files/host_errors.h"
#include "dos/run/run_error.h"

namespace tarnvel {
namespace {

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

// The high bit of each of the 8 bytes that is below 0x20, as every special
// byte is, and perhaps of some bytes after such a one: the first byte
// flagged is never past the first byte below 0x20.
std::uint64_t ControlBytes(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  return (word - kOnes * 0x20) & ~word & (kOnes * 0x80);
}

// How far into the word, in bytes, its first flagged byte stands.
std::size_t FirstFlagged(std::uint64_t flags) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(flags) / 8;
  return static_cast<std::size_t>(std::countl_zero(flags)) / 8;
}

}  // namespace

// A file open for output has no lines to give. Looked up twice for every
// line read, so taken into the callers: a number that names no input file
// is told of out of line.
[[gnu::always_inline]] inline InputFile& LineInput::Numbered(int number, RaiseSite site) {
  if (InputFile* file = files_.Find<InputFile>(number)) return *file;
  RaiseNoInputFile(number, site);
}

void LineInput::RaiseNoInputFile(int number, RaiseSite site) {
  const OpenFile* open = files_.Find(number);
  if (!open) RaiseError(kBadFileNameOrNumber, site);
  RaiseOn(SubjectOf(*open), kBadFileMode, site);
}

const OpenFile& LineInput::OpenForReading(std::string_view name, int number, RaiseSite site) {
  const std::string_view resolved = names_.CheckOpen(name, number, {FileMode::kAppend}, site);
  FileSubject subject{name, resolved};
  const HostLookup found = names_.LookUp(subject, HostAction::kOpenForReading, site);
  subject.host_path = found.host_path;
  if (found.info.kind == HostKind::kDirectory) {
    RaiseOn(subject, kPathFileAccessError, site, "it is a directory");
  }
  int handle = -1;
  const HostStatus status = host_.Open(found.host_path, HostAccess::kRead, false, &handle);
  if (status != 0) RaiseHostFailure(subject, status, HostAction::kOpenForReading, site);
  InputFile& file = files_.Spare<InputFile>(number);
  AssignChanged(file.resolved, resolved);
  file.handle = handle;
  AssignChanged(file.host_path, found.host_path);
  file.info = found.info;
  file.size_at_open = found.info.size;
  file.byte_stream = found.info.kind == HostKind::kCharDevice || found.info.kind == HostKind::kFifo;
  file.number = number;
  return file;
}

// The next byte of an input file without taking it, or -1 at the end of the
// data. Taken several times for every line: the block in hand is looked at
// here, in the caller, and only the fetch of the next one is a call of its
// own.
[[gnu::always_inline]] inline int LineInput::PeekByte(InputFile& file, RaiseSite site) {
  if (file.at_end) return -1;
  if (file.block_used == file.block_length && !FetchBlock(file, site)) return -1;
  const char c = file.block[file.block_used];
  if (c == kEndOfData && !file.byte_stream) return EndAtMark(file);
  return static_cast<unsigned char>(c);
}

void LineInput::ReadLine(int number, Text& line, RaiseSite site) {
  InputFile& file = Numbered(number, site);
  if (PeekByte(file, site) < 0) RaiseOnFile(file, kInputPastEnd, site);
  line.clear();
  // A CR right after an LF of the same line is data, not a line end.
  bool after_line_feed = false;
  for (int c = PeekByte(file, site); c >= 0; c = PeekByte(file, site)) {
    if (!kSpecialBytes[c]) {
      TakePlainRun(file, line, site);
      after_line_feed = false;
      continue;
    }
    ++file.block_used;
    if (c == '\r' && !after_line_feed) {
      if (PeekByte(file, site) == '\n') ++file.block_used;
      break;
    }
    after_line_feed = c == '\n';
    if (c != '\0') AppendToLine(file, line, static_cast<char>(c), site);
  }
  ++file.lines_read;
}

bool LineInput::AtEndOfFile(int number, RaiseSite site) {
  return PeekByte(Numbered(number, site), site) < 0;
}

// Blocks of 512 bytes are fetched from the host as they are needed; false
// at the end of the file. Kept out of line, or the peek it serves would be
// too long to be taken into its callers.
[[gnu::noinline]] bool LineInput::FetchBlock(InputFile& file, RaiseSite site) {
  const std::size_t want = file.byte_stream ? 1 : kFileBlockSize;
  std::size_t got = 0;
  const HostStatus status = host_.Read(file.handle, file.block.data(), want, &got);
  if (status != 0) RaiseOnFile(file, ErrorForHostFailure(status, HostAction::kRead), site, status);
  file.block_offset += static_cast<std::int64_t>(file.block_length);
  file.block_used = 0;
  file.block_length = got;
  if (got == 0) {
    file.at_end = true;
    return false;
  }
  KeepFirstBytes(file);
  return true;
}

// An end-of-data mark at the byte in hand ends the data there: -1.
int LineInput::EndAtMark(InputFile& file) {
  file.at_end = true;
  file.mark_offset = file.block_offset + static_cast<std::int64_t>(file.block_used);
  file.mark_line = file.lines_read + 1;
  return -1;
}

// A file read a byte at a time gets its first bytes over several reads.
void LineInput::KeepFirstBytes(InputFile& file) {
  const std::size_t room = file.first_bytes.size() - file.first_bytes_size;
  if (room == 0) return;
  const std::size_t taken = std::min(room, file.block_length);
  std::memcpy(file.first_bytes.data() + file.first_bytes_size, file.block.data(), taken);
  file.first_bytes_size += taken;
}

std::string_view LineInput::FirstBytes(int number) {
  const InputFile* file = files_.Find<InputFile>(number);
  if (!file) return {};
  return {file->first_bytes.data(), file->first_bytes_size};
}

std::optional<LineInput::MarkBeforeTheEnd> LineInput::DataAfterTheMark(int number, RaiseSite site) {
  const InputFile& file = Numbered(number, site);
  if (file.mark_offset < 0 || file.mark_offset + 1 >= file.size_at_open) return std::nullopt;
  const auto is_padding = [](char c) {
    return c == '\r' || c == '\n' || c == kEndOfData || c == '\0' || c == ' ' || c == '\t';
  };
  const MarkBeforeTheEnd mark{file.mark_offset, file.mark_line,
                              file.size_at_open - file.mark_offset - 1};
  // The rest of the block in hand, then the rest of the file as far as it
  // went at the open, which the file pointer stands at.
  const char* from = file.block.data() + file.block_used + 1;
  const char* end = file.block.data() + file.block_length;
  std::int64_t seen = file.block_offset + static_cast<std::int64_t>(file.block_length);
  std::array<char, kFileBlockSize> rest{};
  for (;;) {
    if (!std::all_of(from, end, is_padding)) return mark;
    if (seen >= file.size_at_open) return std::nullopt;
    std::size_t got = 0;
    const HostStatus status = host_.Read(file.handle, rest.data(), rest.size(), &got);
    if (status != 0) {
      RaiseOnFile(file, ErrorForHostFailure(status, HostAction::kRead), site, status);
    }
    if (got == 0) return std::nullopt;
    seen += static_cast<std::int64_t>(got);
    from = rest.data();
    end = rest.data() + got;
  }
}

// Takes the plain bytes from the current one up to the next special byte in
// the block into the line at once. The line limit falls where it would for
// bytes added one at a time: the byte that would overflow it is taken and
// the run ends.
void LineInput::TakePlainRun(InputFile& file, Text& line, RaiseSite site) {
  const char* const begin = file.block.data() + file.block_used;
  const char* const end = file.block.data() + file.block_length;
  const char* stop = begin;
  // Text is skipped sixteen bytes, then eight at a time, up to the first byte
  // below 0x20, and looked at byte by byte from there.
  for (;;) {
    while (end - stop >= 16 &&
           (ControlBytes(LoadWord(stop)) | ControlBytes(LoadWord(stop + 8))) == 0) {
      stop += 16;
    }
    while (end - stop >= 8) {
      const std::uint64_t flags = ControlBytes(LoadWord(stop));
      if (flags != 0) {
        stop += FirstFlagged(flags);
        break;
      }
      stop += 8;
    }
    if (stop == end || kSpecialBytes[static_cast<unsigned char>(*stop)]) break;
    ++stop;
  }
  const auto length = static_cast<std::size_t>(stop - begin);
  const std::size_t room = kMaxLineLength - line.size();
  if (length > room) {
    line.append(begin, room);
    file.block_used += room + 1;
    RaiseLineTooLong(file, site);
  }
  line.append(begin, length);
  file.block_used += length;
}

void LineInput::AppendToLine(const InputFile& file, Text& line, char c, RaiseSite site) {
  if (line.size() == kMaxLineLength) RaiseLineTooLong(file, site);
  line += c;
}

void LineInput::RaiseLineTooLong(const InputFile& file, RaiseSite site) {
  RaiseOnFile(file, kIllegalFunctionCall, site, 0,
              "the line is longer than 32,766 characters (LF line ends? convert with unix2dos)");
}

// A failure of an operation on an open file, told with the file's names, the
// line being read, the host's answer (0 for none) and the hint.
void LineInput::RaiseOnFile(const InputFile& file, int number, RaiseSite site, HostStatus status,
                            std::string_view hint) {
  RaiseOn({{}, file.resolved, file.host_path, file.lines_read + 1}, number, site, hint, status);
}

}  // namespace tarnvel
