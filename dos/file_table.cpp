#include "dos/file_table.h"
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

namespace tarnvel {

constexpr int kHighestFileNumber = 255;

FileTable& Files() { return CurrentRun().files; }

// The caller has noted the name, so that a failure before the resolution
// names it too.
const Text& Resolve(std::string_view name, Wildcards wildcards, CallSite where) {
  RememberedName& memo = Files().remembered_name;
  if (!memo.valid || memo.name != name || memo.wildcards != wildcards) {
    memo.valid = false;
    memo.resolved = ResolveName(Host(), name, wildcards, where);
    memo.name = name;
    memo.wildcards = wildcards;
    memo.valid = true;
  }
  NoteResolved(memo.resolved);
  return memo.resolved;
}

// The program keeps to the owner's write bit itself, so that a read-only
// route list is refused even for root.
bool RefusedForWriting(const HostInfo& info) {
  return info.kind == HostKind::kDirectory || !info.owner_writable;
}

OpenFile* FindOpen(int number) {
  for (auto& file : Files().open_files) {
    if (file->number == number) return file.get();
  }
  return nullptr;
}

// A failure of an operation on an open file, told with the file's names, the
// line being read and the host's answer (0 for none).
[[noreturn]] void RaiseOnFile(const OpenFile& file, int number, CallSite where, HostStatus status) {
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

// The reason the program refuses to write a file, for the sysop.
[[noreturn]] void RefuseWriting(const HostInfo& info, CallSite where) {
  NoteHint(kPathFileAccessError,
           {info.kind == HostKind::kDirectory ? "it is a directory"
                                              : "the file is read-only (owner write bit clear)"});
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
  const HostLookup found = LookUpHostPath(Host(), resolved);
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

int NextFileNumber() {
  int candidate = 1;
  while (FindOpen(candidate)) ++candidate;
  return candidate;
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
}

Text SearchDirectory(std::string_view pattern, CallSite where) {
  const Doing doing(FileOperation::kSearch);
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

  const HostLookup found = LookUpHostDirectory(Host(), directory);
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
    const std::optional<Text> dos = DosFormOfHostName(name);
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
  return Text();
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
  const HostLookup found = LookUpHostPath(Host(), resolved, &Files().directory_memo);
  if (found.status != 0) RaiseLookUpFailure(found, HostAction::kDelete, where);
  NoteHostPath(found.host_path);
  if (found.info.kind != HostKind::kDirectory && found.info.kind != HostKind::kRegular) {
    NoteHint(kFileNotFound, {"it is not an ordinary file"});
    RaiseError(kFileNotFound, where);
  }
  if (RefusedForWriting(found.info)) RefuseWriting(found.info, where);
  const HostStatus status = Host().Remove(found.host_path);
  if (status != 0) RaiseHostFailure(found.host_path, status, HostAction::kDelete, where);
}

}  // namespace tarnvel
