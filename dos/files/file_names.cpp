#include "dos/files/file_names.h"

#include <cerrno>
#include <string>

#include "dos/files/name_resolution.h"
#include "dos/run/code_page_850.h"
#include "dos/run/run_error.h"

namespace tarnvel {

namespace {

// A third user's entry that a look-up passed over, for the sysop.
Text PassedOverNote(const HostLookup& found) {
  return found.passed_over + " belongs to user " + std::to_string(found.passed_over_owner) +
         ", not to you or the folder's owner, in a folder anyone can write in, so it is "
         "passed over";
}

}  // namespace

const Text& FileNames::ResolveAfresh(std::string_view name, Wildcards wildcards, RaiseSite site) {
  RememberedName& memo = remembered_name_;
  memo.valid = false;
  ++memo.generation;
  memo.resolved =
      ResolveName(host_, names_, name, wildcards, &short_names_, site, &memo.working_components);
  memo.name = name;
  memo.wildcards = wildcards;
  memo.valid = true;
  return memo.resolved;
}

// Only the name just resolved knows which of its components are the working
// directory's: an absolute name that spells the same components is walked
// from its root, as it says.
LookUpContext FileNames::ContextOf(std::string_view resolved) {
  const RememberedName& memo = remembered_name_;
  std::size_t working = 0;
  if (memo.valid && memo.working_components > 0 &&
      std::string_view(memo.resolved).starts_with(resolved) &&
      (resolved.size() == memo.resolved.size() || memo.resolved[resolved.size()] == '\\') &&
      SplitPath(resolved.substr(2), "\\").size() >= memo.working_components) {
    working = memo.working_components;
  }
  return {working, &folders_, &short_names_, &user_, &first_clash_};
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
    const std::optional<Text> dos = DosFormOf(host_directory, names, name);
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
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '\0')) --end;
  if (end == 0 || (name[end - 1] != '\\' && name[end - 1] != '/')) return;
  const HostLookup found = LookUpEntry(resolved);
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
  HostLookup found = LookUpEntry(subject.resolved);
  const bool created = found.status == ENOENT && action == HostAction::kOpenForWriting;
  if (found.status != 0 && !created) RaiseLookUpFailure(subject, found, action, site);
  return found;
}

HostLookup FileNames::LookUpEntry(std::string_view resolved) {
  return LookUpHostPath(host_, resolved, ContextOf(resolved));
}

HostLookup FileNames::LookUpDirectory(std::string_view resolved_directory) {
  return LookUpHostDirectory(host_, resolved_directory, ContextOf(resolved_directory));
}

HostStatus FileNames::OwnEntryInfo(const HostInfo& directory_info, const std::string& path,
                                   HostInfo* info, std::optional<std::uint32_t>* passed_owner) {
  return tarnvel::OwnEntryInfo(host_, user_, directory_info, path, info, passed_owner);
}

std::optional<Text> FileNames::DosFormOf(const std::string& host_directory,
                                         const std::vector<std::string>& listing,
                                         const std::string& host_name) {
  std::optional<Text> own = DosFormOfHostName(host_name);
  if (own) return own;
  return DosFormOfHostName(host_name, &ShortNamesOf(host_directory, listing, short_names_));
}

}  // namespace tarnvel
