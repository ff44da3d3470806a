#include "dos/files/file_names.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "dos/files/name_resolution.h"
#include "dos/run/code_page_850.h"
#include "dos/run/diagnostic_line.h"
#include "dos/run/run_error.h"
#include "dos/run/stderr_line.h"
#include "platform/terminal.h"

namespace tarnvel {

namespace {

constexpr int kHighestFileNumber = 255;

// An entry whose name begins with a dot plays the part of a hidden file: it
// can be named, but no search lists it and no delete removes it.
bool IsHidden(std::string_view host_path) {
  return host_path.substr(host_path.rfind('/') + 1).starts_with('.');
}

// A third user's entry that a look-up passed over, for the sysop.
Text PassedOverNote(const HostLookup& found) {
  return found.passed_over + " belongs to user " + std::to_string(found.passed_over_owner) +
         ", not to you or the folder's owner, in a folder anyone can write in, so it is "
         "passed over";
}

// Whether a host name begins, leading dots aside, with what the pattern
// fixes before its first wildcard or dot, as the two look to the sysop
// (LookAlikeForm): such an entry looks like what the search was after.
bool LooksLike(std::string_view host_name, std::string_view pattern) {
  const std::string_view head = pattern.substr(0, pattern.find_first_of("*?."));
  host_name.remove_prefix(std::min(host_name.find_first_not_of('.'), host_name.size()));
  return !head.empty() && LookAlikeForm(host_name).starts_with(LookAlikeForm(head));
}

}  // namespace

const Text& FileNames::Resolve(std::string_view name, Wildcards wildcards, RaiseSite site) {
  RememberedName& memo = remembered_name_;
  if (!memo.valid || memo.name != name || memo.wildcards != wildcards) {
    memo.valid = false;
    memo.resolved =
        ResolveName(host_, names_, name, wildcards, &short_names_, site, &memo.working_components);
    memo.name = name;
    memo.wildcards = wildcards;
    memo.valid = true;
  }
  return memo.resolved;
}

// Only the name just resolved knows which of its components are the working
// directory's: an absolute name that spells the same components is walked
// from its root, as it says.
LookUpContext FileNames::ContextOf(std::string_view resolved, bool with_directory_memo) {
  const RememberedName& memo = remembered_name_;
  std::size_t working = 0;
  if (memo.valid && memo.working_components > 0 &&
      std::string_view(memo.resolved).starts_with(resolved) &&
      (resolved.size() == memo.resolved.size() || memo.resolved[resolved.size()] == '\\') &&
      SplitPath(resolved.substr(2), "\\").size() >= memo.working_components) {
    working = memo.working_components;
  }
  return {working, with_directory_memo ? &directory_memo_ : nullptr, &short_names_, &starts_,
          &first_clash_};
}

void FileNames::RaiseLookUpFailure(FileSubject subject, const HostLookup& found, HostAction action,
                                   RaiseSite site) {
  subject.host_path = found.status == ENOENT ? std::string_view(found.host_path) : "";
  // A missing folder is told with the place where the path stops.
  const Text passed_over = found.passed_over.empty() ? Text() : "; " + PassedOverNote(found);
  Text hint;
  if (found.status == ENOTDIR && !found.missing.empty()) {
    const Text folder = names_.Shown(found.missing);
    if (found.missing_is_file) {
      hint = HintText({folder, " in ", found.host_path, " is a file, not a folder", passed_over});
    } else {
      hint = HintText({"there is no folder ", folder, " in ", found.host_path,
                       LookAlikeFolders(found), passed_over});
    }
  } else if (!found.passed_over.empty()) {
    hint = PassedOverNote(found);
  }
  RaiseOn(subject, ErrorForHostFailure(found.status, action), site, hint, found.status);
}

// The folders of a directory whose names look like the missing one: a name
// the host holds in another character set or case (Fid\xC3\xB6 in UTF-8 for a
// FID\x94 of code page 850), each with the DOS form the run sees, as the
// empty search names its look-alikes. An entry the look-up passed over as
// a third user's is told as such, not as a look-alike. Empty when there are
// none.
Text FileNames::LookAlikeFolders(const HostLookup& found) {
  constexpr int kShown = 3;
  const std::string& host_directory = found.host_path;
  std::vector<std::string> names;
  if (host_.ListDirectory(host_directory, &names) != 0) return {};
  const Text wanted = LookAlikeForm(found.missing);
  Text described;
  int count = 0;
  for (const std::string& name : names) {
    if (LookAlikeForm(name) != wanted) continue;
    std::string path = host_directory;
    path += '/';
    path += name;
    if (path == found.passed_over) continue;
    HostInfo info;
    if (host_.Stat(path, &info) != 0 || info.kind != HostKind::kDirectory) continue;
    std::optional<Text> dos = DosFormOfHostName(name);
    if (!dos) dos = DosFormOfHostName(name, &ShortNamesOf(host_directory, names, short_names_));
    if (!dos || ++count > kShown) continue;
    described += count == 1 ? ", only " : ", and ";
    described += name;
    if (name != *dos) described += ", seen as " + names_.Shown(*dos);
  }
  if (count > kShown) described += ", and " + std::to_string(count - kShown) + " more";
  return described;
}

// Device words name devices rather than files; this host has none of them,
// and PIPE: was taken away long ago.
void FileNames::RefuseDeviceName(std::string_view name, RaiseSite site) {
  if (name.size() < 5 || name[4] != ':') return;
  Text word;
  for (char c : name.substr(0, 4))
    word += static_cast<char>(Capital(static_cast<unsigned char>(c)));
  if (word == "PIPE") RaiseOn({name}, kFeatureRemoved, site);
  for (std::string_view device : {"KYBD", "SCRN", "CONS", "COM1", "COM2", "LPT1", "LPT2", "LPT3"}) {
    if (word != device) continue;
    RaiseOn({name}, kDeviceUnavailable, site,
            HintText({word, ": is a DOS device, which this host does not have"}));
  }
}

// A name that ends in a separator ("ROUTES.LST\") names a directory, and a
// file is never opened under it: otherwise the search for the old route list
// would look inside the file and find nothing, and this run's lines would be
// added to the old ones. Such a directory named as a file is refused like
// any other; a file where the directory should be is a missing directory.
void FileNames::RefuseDirectoryName(std::string_view name, const Text& resolved, RaiseSite site) {
  const std::size_t last = name.find_last_not_of(std::string_view(" \0", 2));
  if (last == std::string_view::npos || (name[last] != '\\' && name[last] != '/')) return;
  const HostLookup found = LookUpHostPath(host_, resolved, ContextOf(resolved, false));
  const bool directory = found.status == 0 && found.info.kind == HostKind::kDirectory;
  const std::string_view host_path = found.status == 0 ? std::string_view(found.host_path) : "";
  RaiseOn({name, resolved, host_path}, directory ? kPathFileAccessError : kPathNotFound, site,
          "the name ends in a separator, so it names a directory, not a file");
}

std::string_view FileNames::CheckOpen(std::string_view name, int number,
                                      std::initializer_list<FileMode> in_conflict, RaiseSite site) {
  if (number < 0 || number > kHighestFileNumber) RaiseOn({name}, kBadFileNameOrNumber, site);
  if (name.empty()) RaiseOn({name}, kBadFileNameOrNumber, site);
  RefuseDeviceName(name, site);
  const Text& resolved = Resolve(name, Wildcards::kRefused, site);
  if (number == 0) RaiseOn({name, resolved}, kBadFileNameOrNumber, site);
  if (open_.Find(number)) RaiseOn({name, resolved}, kFileAlreadyOpen, site);
  RefuseDirectoryName(name, resolved, site);
  if (open_.IsOpenInMode(resolved, in_conflict)) RaiseAlreadyOpen({name, resolved}, site);
  return resolved;
}

HostLookup FileNames::LookUp(const FileSubject& subject, HostAction action, RaiseSite site) {
  HostLookup found = LookUpResolved(subject.resolved);
  const bool created = found.status == ENOENT && action == HostAction::kOpenForWriting;
  if (found.status != 0 && !created) RaiseLookUpFailure(subject, found, action, site);
  return found;
}

HostLookup FileNames::LookUpResolved(std::string_view resolved) {
  return LookUpHostPath(host_, resolved, ContextOf(resolved, true));
}

void FileNames::ReleaseLock() {
  if (directory_lock_ != kNoLock) host_.Unlock(directory_lock_);
  directory_lock_ = kNoLock;
  locked_directory_.clear();
}

int FileNames::LockHolding(std::string_view host_path) const {
  if (directory_lock_ == kNoLock) return kNoLock;
  const std::size_t split = host_path.rfind('/');
  const std::string_view directory = host_path.substr(0, split == 0 ? 1 : split);
  return directory == locked_directory_ ? directory_lock_ : kNoLock;
}

SearchResult FileNames::SearchDirectory(std::string_view pattern, RaiseSite site) {
  return Search(pattern, false, site);
}

SearchResult FileNames::SearchDirectoryForWriting(std::string_view pattern, RaiseSite site) {
  return Search(pattern, true, site);
}

// Runs that write in one directory take turns: the run that comes first
// holds the lock from before its search for the old file to its end, so
// that no other run deletes or appends there in between; a run that has to
// wait says so once. A run takes the lock once. A directory that cannot be
// locked (not readable, or on a file system without locks) is written
// unlocked, as it always was: what keeps it from being read is told by the
// search that follows, in its own words.
void FileNames::LockDirectoryForTheRun(const std::string& host_directory, const Text& resolved) {
  if (directory_lock_ != kNoLock) return;
  int lock = -1;
  HostStatus status = host_.LockDirectory(host_directory, LockWait::kASecond, &lock);
  if (status == EWOULDBLOCK) {
    const HostLookup file = LookUpHostPath(host_, resolved, ContextOf(resolved, false));
    const bool placed = file.status == 0 || file.status == ENOENT;
    WriteStderrLine(errors_, names_.utf8,
                    NoticeLine(names_, "waiting for another run writing", resolved,
                               placed ? file.host_path : host_directory));
    status = host_.LockDirectory(host_directory, LockWait::kUntilFree, &lock);
  }
  if (status == 0) {
    directory_lock_ = lock;
    locked_directory_ = host_directory;
  }
}

// The first ordinary file that matches pattern; for a search before
// writing, inside the directory's lock. A search for a file to read walks
// the rest of the listing too, for the other matches.
SearchResult FileNames::Search(std::string_view pattern, bool for_writing, RaiseSite site) {
  SearchResult result;
  Text completed(pattern);
  if (completed.empty() || completed.back() == '\\' || completed.back() == '/') {
    completed += "*.*";
  }
  const Text& resolved = Resolve(completed, Wildcards::kAllowed, site);
  result.pattern = resolved;
  const std::size_t last_separator = resolved.find_last_of('\\');
  const std::string_view wanted = std::string_view(result.pattern).substr(last_separator + 1);
  // The root keeps its separator: "C:\" rather than "C:".
  const bool in_root = resolved.find('\\') == last_separator && resolved[1] == ':';
  result.directory = resolved.substr(0, in_root ? last_separator + 1 : last_separator);

  const HostLookup found =
      LookUpHostDirectory(host_, result.directory, ContextOf(result.directory, false));
  if (found.status == 0 && for_writing) LockDirectoryForTheRun(found.host_path, result.pattern);
  std::vector<std::string> names;
  HostStatus status = found.status;
  if (status == 0) status = host_.ListDirectory(found.host_path, &names);
  // A directory that is not there simply holds no match.
  if (status == ENOENT || status == ENOTDIR) return result;
  if (status != 0) {
    const std::string_view host_path = found.status == 0 ? std::string_view(found.host_path) : "";
    RaiseHostFailure({completed, result.pattern, host_path}, status, HostAction::kOpenForReading,
                     site);
  }
  result.host_directory = found.host_path;

  // Third users' entries in a shared sticky directory are none of ours.
  std::vector<std::string> passed_over;
  for (const std::string& name : names) {
    if (IsHidden(name)) continue;
    std::optional<Text> dos = DosFormOfHostName(name);
    if (!dos) dos = DosFormOfHostName(name, &ShortNamesOf(found.host_path, names, short_names_));
    if (!dos || !MatchesPattern(*dos, wanted)) continue;
    const std::string entry_path = found.host_path + "/" + name;
    if (!result.found.empty()) {
      if (IsOrdinaryFile(found.info, entry_path)) result.others.push_back(name);
      continue;
    }
    HostInfo info;
    std::optional<std::uint32_t> passed_owner;
    const HostStatus entry = OwnEntryInfo(host_, found.info, entry_path, &info, &passed_owner);
    if (passed_owner) passed_over.push_back(name);
    // An entry that has gone, or a link that leads nowhere, is no file. Any
    // other failure leaves the search unanswered: taking it as "no match"
    // would keep an old route list and add this run's lines to it.
    if (entry == ENOENT || entry == ENOTDIR || entry == ELOOP) continue;
    if (entry != 0) {
      RaiseHostFailure({completed, result.pattern, entry_path}, entry, HostAction::kOpenForReading,
                       site);
    }
    if (info.kind != HostKind::kRegular) continue;
    result.found = *dos;
    if (for_writing) return result;
    result.taken = name;
  }
  if (result.found.empty()) {
    result.look_alikes = LookAlikes(found.host_path, names, passed_over, wanted);
  }
  return result;
}

// A match after the first is only told about, never used: an entry that
// cannot be looked at is passed over rather than failing the search.
bool FileNames::IsOrdinaryFile(const HostInfo& directory_info, const std::string& path) {
  HostInfo info;
  std::optional<std::uint32_t> passed_owner;
  return OwnEntryInfo(host_, directory_info, path, &info, &passed_owner) == 0 &&
         info.kind == HostKind::kRegular;
}

// The entries of a directory listed as names that look like what pattern
// was after, each with the DOS form the search saw and why it passed the
// entry over.
std::vector<LookAlike> FileNames::LookAlikes(const std::string& host_directory,
                                             const std::vector<std::string>& names,
                                             const std::vector<std::string>& passed_over,
                                             std::string_view pattern) {
  std::vector<LookAlike> look_alikes;
  for (const std::string& name : names) {
    if (!LooksLike(name, pattern)) continue;
    std::optional<Text> dos = DosFormOfHostName(name);
    if (!dos) dos = DosFormOfHostName(name, &ShortNamesOf(host_directory, names, short_names_));
    if (!dos) continue;
    LookAlike::Passed why = LookAlike::Passed::kNoMatch;
    if (IsHidden(name)) {
      why = LookAlike::Passed::kHidden;
    } else if (std::find(passed_over.begin(), passed_over.end(), name) != passed_over.end()) {
      why = LookAlike::Passed::kAnotherUsers;
    } else if (MatchesPattern(*dos, pattern)) {
      why = LookAlike::Passed::kNotOrdinaryFile;
    }
    look_alikes.push_back({name, *dos, why});
  }
  return look_alikes;
}

FileNames::Deletion FileNames::DeleteFile(std::string_view name, RaiseSite site) {
  // The empty name names no file at all.
  if (name.empty()) RaiseOn({name}, kFileNotFound, site);
  // Wildcards are refused: a deletion takes only ever the one file named.
  const Text resolved = Resolve(name, Wildcards::kRefused, site);
  FileSubject subject{name, resolved};
  if (open_.IsOpenInMode(resolved, {FileMode::kInput, FileMode::kAppend, FileMode::kByteAccess})) {
    RaiseAlreadyOpen(subject, site);
  }
  const HostLookup found = LookUp(subject, HostAction::kDelete, site);
  subject.host_path = found.host_path;
  // A hidden file can be named, but DOS deletes none.
  if (IsHidden(found.host_path)) {
    RaiseOn(subject, kFileNotFound, site, "it is hidden (its name begins with a dot)");
  }
  if (found.info.kind != HostKind::kDirectory && found.info.kind != HostKind::kRegular) {
    RaiseOn(subject, kFileNotFound, site, "it is not an ordinary file");
  }
  if (RefusedForWriting(found.info)) RefuseWriting(subject, found.info, site);
  // The look-up followed a link to the file it leads to; the removal takes
  // the link itself.
  HostInfo entry;
  if (const HostStatus status = host_.StatLink(found.host_path, &entry); status != 0) {
    RaiseHostFailure(subject, status, HostAction::kDelete, site);
  }
  const HostStatus status = host_.Remove(found.host_path);
  if (status != 0) RaiseHostFailure(subject, status, HostAction::kDelete, site);
  return Deletion{resolved, found.host_path, entry};
}

}  // namespace tarnvel
