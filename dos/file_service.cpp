#include "dos/file_service.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "dos/dos_names.h"
#include "dos/host_errors.h"
#include "dos/host_lookup.h"
#include "dos/name_resolution.h"
#include "dos/platform.h"
#include "dos/run_activity.h"
#include "dos/run_context.h"
#include "dos/run_error.h"
#include "platform/host_fs.h"
#include "platform/terminal.h"

namespace tarnvel {
namespace {

constexpr int kHighestFileNumber = 255;
constexpr char kEndOfData = 0x1A;

FileTable& Files() { return CurrentRun().files; }

constexpr HostAccess kAppendAccess[] = {HostAccess::kReadWrite};
// Read and write access, else write only, else read only: the open itself
// succeeds wherever any access is granted.
constexpr HostAccess kByteAccesses[] = {HostAccess::kReadWrite, HostAccess::kWrite,
                                        HostAccess::kRead};

// The caller has noted the name, so that a failure before the resolution
// names it too.
const Text& Resolve(std::string_view name, Wildcards wildcards, CallSite where) {
  RememberedName& memo = Files().remembered_name;
  if (!memo.valid || memo.name != name || memo.wildcards != wildcards) {
    memo.valid = false;
    memo.resolved = ResolveName(Host(), name, wildcards, &Files().short_names, where);
    memo.name = name;
    memo.wildcards = wildcards;
    memo.valid = true;
  }
  NoteResolved(memo.resolved);
  return memo.resolved;
}

// Only a regular file takes what the program writes: a FIFO would take a
// route line to whoever reads it, and a device would swallow it. The program
// keeps to the owner's write bit itself, so that a read-only route list is
// refused even for root.
bool RefusedForWriting(const HostInfo& info) {
  return info.kind != HostKind::kRegular || !info.owner_writable;
}

// Names the operation under way for as long as it lasts.
class Doing {
 public:
  explicit Doing(FileOperation operation) : outer_(CurrentRun().file_operation) {
    CurrentRun().file_operation = operation;
  }
  ~Doing() { CurrentRun().file_operation = outer_; }
  Doing(const Doing&) = delete;
  Doing& operator=(const Doing&) = delete;

 private:
  FileOperation outer_;
};

OpenFile* FindOpen(int number) {
  for (auto& file : Files().open_files) {
    if (file->number == number) return file.get();
  }
  return nullptr;
}

// A failure of an operation on an open file, told with the file's names, the
// line being read and the host's answer (0 for none).
[[noreturn]] void RaiseOnFile(const OpenFile& file, int number, CallSite where,
                              HostStatus status = 0) {
  if (file.mode == FileMode::kInput) NoteFile(file.resolved, file.host_path, file.lines_read + 1);
  NoteHostError(status);
  RaiseError(number, where);
}

[[noreturn]] void RaiseHostFailure(std::string_view host_path, HostStatus status, HostAction action,
                                   CallSite where) {
  NoteHostPath(host_path);
  NoteHostError(status);
  RaiseError(ErrorForHostFailure(status, action), where);
}

// A failed look-up names a host path only where it knows one: the place of a
// missing last component.
[[noreturn]] void RaiseLookUpFailure(const HostLookup& found, HostAction action, CallSite where) {
  RaiseHostFailure(found.status == ENOENT ? found.host_path : std::string(), found.status, action,
                   where);
}

[[noreturn]] void RaiseAlreadyOpen(CallSite where) {
  NoteHint(kFileAlreadyOpen, {"this run has the file open already"});
  RaiseError(kFileAlreadyOpen, where);
}

[[noreturn]] void RaiseLineTooLong(const OpenFile& file, CallSite where) {
  NoteHint(kIllegalFunctionCall, {"the line is longer than 32,766 characters "
                                  "(LF line ends? convert with unix2dos)"});
  RaiseOnFile(file, kIllegalFunctionCall, where);
}

std::string_view WhyRefusedForWriting(const HostInfo& info) {
  switch (info.kind) {
    case HostKind::kRegular:
      return "the file is read-only (owner write bit clear)";
    case HostKind::kDirectory:
      return "it is a directory";
    case HostKind::kCharDevice:
      return "it is a character device, not a regular file";
    case HostKind::kBlockDevice:
      return "it is a block device, not a regular file";
    case HostKind::kFifo:
      return "it is a FIFO (named pipe), not a regular file";
    case HostKind::kSocket:
      return "it is a socket, not a regular file";
    case HostKind::kOther:
      break;
  }
  return "it is not a regular file";
}

// The reason the program refuses to write a file, for the sysop.
[[noreturn]] void RefuseWriting(const HostInfo& info, CallSite where) {
  NoteHint(kPathFileAccessError, {WhyRefusedForWriting(info)});
  RaiseError(kPathFileAccessError, where);
}

OpenFile& OpenFileNumbered(int number, CallSite where) {
  OpenFile* file = FindOpen(number);
  if (!file) RaiseError(kBadFileNameOrNumber, where);
  return *file;
}

bool IsOpenInMode(const Text& resolved, std::initializer_list<FileMode> modes) {
  const auto& open_files = Files().open_files;
  return std::any_of(open_files.begin(), open_files.end(), [&](const auto& file) {
    return file->resolved == resolved &&
           std::find(modes.begin(), modes.end(), file->mode) != modes.end();
  });
}

// Device words name devices rather than files; this host has none of them,
// and PIPE: was taken away long ago.
void RefuseDeviceName(std::string_view name, CallSite where) {
  if (name.size() < 5 || name[4] != ':') return;
  Text word;
  for (char c : name.substr(0, 4))
    word += static_cast<char>(Capital(static_cast<unsigned char>(c)));
  if (word == "PIPE") RaiseError(kFeatureRemoved, where);
  for (std::string_view device : {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3"}) {
    if (word != device) continue;
    NoteHint(kDeviceUnavailable, {word, ": is a DOS device, which this host does not have"});
    RaiseError(kDeviceUnavailable, where);
  }
}

// A name that ends in a separator ("ROUTES.LST\") names a directory, and a
// file is never opened under it: otherwise the search for the old route list
// would look inside the file and find nothing, and this run's lines would be
// added to the old ones. Such a directory named as a file is refused like
// any other; a file where the directory should be is a missing directory.
void RefuseDirectoryName(std::string_view name, const Text& resolved, CallSite where) {
  const std::size_t last = name.find_last_not_of(std::string_view(" \0", 2));
  if (last == std::string_view::npos || (name[last] != '\\' && name[last] != '/')) return;
  const HostLookup found = LookUpHostPath(Host(), resolved, nullptr, &Files().short_names);
  const bool directory = found.status == 0 && found.info.kind == HostKind::kDirectory;
  if (found.status == 0) NoteHostPath(found.host_path);
  const int number = directory ? kPathFileAccessError : kPathNotFound;
  NoteHint(number, {"the name ends in a separator, so it names a directory, not a file"});
  RaiseError(number, where);
}

// The checks that every open makes before it asks the host, in their order.
Text CheckOpen(std::string_view name, int number, CallSite where) {
  NoteName(name);
  if (number < 0 || number > kHighestFileNumber) RaiseError(kBadFileNameOrNumber, where);
  if (name.empty()) RaiseError(kBadFileNameOrNumber, where);
  RefuseDeviceName(name, where);
  Text resolved = Resolve(name, Wildcards::kRefused, where);
  if (number == 0) RaiseError(kBadFileNameOrNumber, where);
  if (FindOpen(number)) RaiseError(kFileAlreadyOpen, where);
  RefuseDirectoryName(name, resolved, where);
  return resolved;
}

OpenFile& AddOpenFile(int number, FileMode mode, Text resolved, int handle) {
  auto file = std::make_unique<OpenFile>();
  file->number = number;
  file->mode = mode;
  file->resolved = std::move(resolved);
  file->handle = handle;
  Files().open_files.push_back(std::move(file));
  return *Files().open_files.back();
}

void RemoveOpenFile(const OpenFile& file) {
  std::erase_if(Files().open_files, [&](const auto& entry) { return entry.get() == &file; });
}

// ---- Reading ------------------------------------------------------------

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

// ---- Writing ------------------------------------------------------------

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
  HostLookup found =
      LookUpHostPath(Host(), resolved, &Files().directory_memo, &Files().short_names);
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
  bool readable = true;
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
    opened->readable = access != HostAccess::kWrite;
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

// ---- Searching ----------------------------------------------------------

// An entry whose name begins with a dot plays the part of a hidden file: it
// can be named, but no search lists it and no delete removes it.
bool IsHidden(std::string_view host_path) {
  return host_path.substr(host_path.rfind('/') + 1).starts_with('.');
}

// Whether a host name begins, without regard to case and leading dots, with
// what the pattern fixes before its first wildcard or dot: such an entry
// looks like what the search was after.
bool LooksLike(std::string_view host_name, std::string_view pattern) {
  const std::string_view head = pattern.substr(0, pattern.find_first_of("*?."));
  host_name.remove_prefix(std::min(host_name.find_first_not_of('.'), host_name.size()));
  return !head.empty() && SameDosName(host_name.substr(0, head.size()), head);
}

// What a search that found nothing passed over under a short name that
// looks like what it was after, for the sysop: a long name's short name
// rarely matches ("nodelist.359.gz, seen as NODELI~1.GZ, does not match
// NODELIST.*"). Names the program sees as they are need no telling.
Text DescribeLookAlikes(const std::string& directory, const std::vector<std::string>& names,
                        std::string_view pattern) {
  constexpr int kShown = 3;
  Text described;
  int count = 0;
  for (const std::string& name : names) {
    if (!LooksLike(name, pattern) || DosFormOfHostName(name)) continue;
    const std::optional<Text> dos =
        DosFormOfHostName(name, &ShortNamesOf(directory, names, Files().short_names));
    const bool hidden = IsHidden(name);
    if (!dos || (!hidden && MatchesPattern(*dos, pattern)) || ++count > kShown) continue;
    if (!described.empty()) described += "; ";
    described += name + ", seen as " + *dos;
    described +=
        hidden ? ", is hidden (its name begins with a dot)" : ", does not match " + Text(pattern);
  }
  if (count > kShown) described += "; and " + std::to_string(count - kShown) + " more";
  return described;
}

}  // namespace

int NextFileNumber() {
  int candidate = 1;
  while (FindOpen(candidate)) ++candidate;
  return candidate;
}

void OpenForReading(std::string_view name, int number, CallSite where) {
  const Doing doing(FileOperation::kOpenForReading);
  Text resolved = CheckOpen(name, number, where);
  if (IsOpenInMode(resolved, {FileMode::kAppend})) RaiseAlreadyOpen(where);
  const HostLookup found =
      LookUpHostPath(Host(), resolved, &Files().directory_memo, &Files().short_names);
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

void CloseFile(int number, CallSite where) {
  OpenFile* file = FindOpen(number);
  if (!file) return;
  const bool written = file->mode != FileMode::kInput;
  const Doing doing(written ? FileOperation::kWrite : FileOperation::kCloseInput);
  const HostStatus status = Host().Close(file->handle);
  RemoveOpenFile(*file);
  // A written file whose close fails may not hold what was written.
  if (status != 0 && written) {
    NoteHostError(status);
    RaiseError(ErrorForHostFailure(status, HostAction::kWrite), where);
  }
}

void CloseAllFiles() {
  const Doing doing(FileOperation::kNone);
  for (auto& file : Files().open_files) Host().Close(file->handle);
  Files().open_files.clear();
  if (Files().directory_lock >= 0) Host().Unlock(Files().directory_lock);
  Files().directory_lock = -1;
}

Text LastSearchLookAlikes() { return Files().search_look_alikes; }

namespace {

// Runs that write in one directory take turns: the run that comes first
// holds the lock from before its search for the old file to its end, so
// that no other run deletes or appends there in between; a run that has to
// wait says so once. A run takes the lock once. A directory that cannot be
// locked (not readable, or on a file system without locks) is written
// unlocked, as it always was: what keeps it from being read is told by the
// search that follows, in its own words.
void LockDirectoryForTheRun(const std::string& host_directory, const Text& resolved) {
  if (Files().directory_lock >= 0) return;
  int lock = -1;
  HostStatus status = Host().LockDirectory(host_directory, LockWait::kASecond, &lock);
  if (status == EWOULDBLOCK) {
    const HostLookup file = LookUpHostPath(Host(), resolved);
    const bool placed = file.status == 0 || file.status == ENOENT;
    Term().WriteStderr(NoticeLine("waiting for another run writing", resolved,
                                  placed ? file.host_path : host_directory) +
                       "\n");
    status = Host().LockDirectory(host_directory, LockWait::kUntilFree, &lock);
  }
  if (status == 0) Files().directory_lock = lock;
}

// The bare DOS name of the first ordinary file that matches pattern; for a
// search before writing, inside the directory's lock.
Text Search(std::string_view pattern, bool for_writing, CallSite where) {
  const Doing doing(FileOperation::kSearch);
  Files().search_look_alikes.clear();
  Text completed(pattern);
  if (completed.empty() || completed.back() == '\\' || completed.back() == '/') {
    completed += "*.*";
  }
  NoteName(completed);
  const Text resolved = Resolve(completed, Wildcards::kAllowed, where);
  const std::size_t last_separator = resolved.find_last_of('\\');
  const std::string_view wanted = std::string_view(resolved).substr(last_separator + 1);
  // The root keeps its separator: "C:\" rather than "C:".
  const bool in_root = resolved.find('\\') == last_separator && resolved[1] == ':';
  const Text directory = resolved.substr(0, in_root ? last_separator + 1 : last_separator);

  const HostLookup found = LookUpHostDirectory(Host(), directory, &Files().short_names);
  if (found.status == 0 && for_writing) LockDirectoryForTheRun(found.host_path, resolved);
  std::vector<std::string> names;
  HostStatus status = found.status;
  if (status == 0) status = Host().ListDirectory(found.host_path, &names);
  // A directory that is not there simply holds no match.
  if (status == ENOENT || status == ENOTDIR) return Text();
  if (status != 0) {
    RaiseHostFailure(found.status == 0 ? found.host_path : std::string(), status,
                     HostAction::kOpenForReading, where);
  }

  for (const std::string& name : names) {
    if (IsHidden(name)) continue;
    std::optional<Text> dos = DosFormOfHostName(name);
    if (!dos) {
      dos = DosFormOfHostName(name, &ShortNamesOf(found.host_path, names, Files().short_names));
    }
    if (!dos || !MatchesPattern(*dos, wanted)) continue;
    HostInfo info;
    const std::string entry_path = found.host_path + "/" + name;
    const HostStatus entry = Host().Stat(entry_path, &info);
    // An entry that has gone, or a link that leads nowhere, is no file. Any
    // other failure leaves the search unanswered: taking it as "no match"
    // would keep an old route list and add this run's lines to it.
    if (entry == ENOENT || entry == ENOTDIR || entry == ELOOP) continue;
    if (entry != 0) RaiseHostFailure(entry_path, entry, HostAction::kOpenForReading, where);
    if (info.kind == HostKind::kRegular) return *dos;
  }
  Files().search_look_alikes = DescribeLookAlikes(found.host_path, names, wanted);
  return Text();
}

}  // namespace

Text SearchDirectory(std::string_view pattern, CallSite where) {
  return Search(pattern, false, where);
}

Text SearchDirectoryForWriting(std::string_view pattern, CallSite where) {
  return Search(pattern, true, where);
}

void DeleteFile(std::string_view name, CallSite where) {
  const Doing doing(FileOperation::kDelete);
  NoteName(name);
  // The empty name names no file at all.
  if (name.empty()) RaiseError(kFileNotFound, where);
  // Wildcards are refused: a deletion takes only ever the one file named.
  const Text resolved = Resolve(name, Wildcards::kRefused, where);
  if (IsOpenInMode(resolved, {FileMode::kInput, FileMode::kAppend, FileMode::kByteAccess})) {
    RaiseAlreadyOpen(where);
  }
  const HostLookup found =
      LookUpHostPath(Host(), resolved, &Files().directory_memo, &Files().short_names);
  if (found.status != 0) RaiseLookUpFailure(found, HostAction::kDelete, where);
  NoteHostPath(found.host_path);
  // A hidden file can be named, but DOS deletes none.
  if (IsHidden(found.host_path)) {
    NoteHint(kFileNotFound, {"it is hidden (its name begins with a dot)"});
    RaiseError(kFileNotFound, where);
  }
  if (found.info.kind != HostKind::kDirectory && found.info.kind != HostKind::kRegular) {
    NoteHint(kFileNotFound, {"it is not an ordinary file"});
    RaiseError(kFileNotFound, where);
  }
  if (RefusedForWriting(found.info)) RefuseWriting(found.info, where);
  const HostStatus status = Host().Remove(found.host_path);
  if (status != 0) RaiseHostFailure(found.host_path, status, HostAction::kDelete, where);
}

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
  file.readable = opened.readable;
  file.writable = opened.writable;
  file.length_at_open = opened.info.size;
}

void SetPosition(int number, std::int32_t position, CallSite where) {
  OpenFile& file = OpenFileNumbered(number, where);
  if (position <= 0) RaiseError(kBadRecordNumber, where);
  file.offset = position - 1;
  // A position learnt at an earlier open can lie past the end of the file as
  // this open found it, when the file was removed or cut in between. The
  // bytes then go at the append position of the file as it is now, and never
  // after a hole that would read as NUL bytes.
  if (file.mode == FileMode::kByteAccess && file.offset > file.length_at_open) {
    const Doing doing(FileOperation::kOpenForByteAccess);
    file.offset = file.readable ? AppendPosition(file, where) : file.length_at_open;
  }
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
