#include "dos/files/directory_search.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "dos/files/dos_names.h"
#include "dos/files/host_errors.h"
#include "dos/files/host_lookup.h"

namespace tarnvel {

namespace {

// Whether a host name begins, leading dots aside, with what the pattern
// fixes before its first wildcard or dot, as the two look to the sysop
// (LookAlikeForm): such an entry looks like what the search was after.
bool LooksLike(std::string_view host_name, std::string_view pattern) {
  const std::string_view head = pattern.substr(0, pattern.find_first_of("*?."));
  host_name.remove_prefix(std::min(host_name.find_first_not_of('.'), host_name.size()));
  return !head.empty() && LookAlikeForm(host_name).starts_with(LookAlikeForm(head));
}

}  // namespace

SearchResult DirectorySearch::SearchDirectory(std::string_view pattern, RaiseSite site) {
  return Search(pattern, false, site);
}

SearchResult DirectorySearch::SearchDirectoryForWriting(std::string_view pattern, RaiseSite site) {
  return Search(pattern, true, site);
}

// The first ordinary file that matches pattern; for a search before
// writing, inside the directory's lock. A search for a file to read walks
// the rest of the listing too, for the other matches.
SearchResult DirectorySearch::Search(std::string_view pattern, bool for_writing, RaiseSite site) {
  SearchResult result;
  Text completed(pattern);
  if (completed.empty() || completed.back() == '\\' || completed.back() == '/') {
    completed += "*.*";
  }
  const Text& resolved = files_.Resolve(completed, Wildcards::kAllowed, site);
  result.pattern = resolved;
  const std::size_t last_separator = resolved.find_last_of('\\');
  const std::string_view wanted = std::string_view(result.pattern).substr(last_separator + 1);
  // The root keeps its separator: "C:\" rather than "C:".
  const bool in_root = resolved.find('\\') == last_separator && resolved[1] == ':';
  result.directory = resolved.substr(0, in_root ? last_separator + 1 : last_separator);

  const HostLookup found = files_.LookUpDirectory(result.directory);
  if (found.status == 0 && for_writing) lock_.LockForTheRun(found.host_path, result.pattern);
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
    const std::optional<Text> dos = files_.DosFormOf(found.host_path, names, name);
    if (!dos || !MatchesPattern(*dos, wanted)) continue;
    const std::string entry_path = found.host_path + "/" + name;
    if (!result.found.empty()) {
      if (IsOrdinaryFile(found.info, entry_path)) result.others.push_back(name);
      continue;
    }
    HostInfo info;
    std::optional<std::uint32_t> passed_owner;
    const HostStatus entry = files_.OwnEntryInfo(found.info, entry_path, &info, &passed_owner);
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
bool DirectorySearch::IsOrdinaryFile(const HostInfo& directory_info, const std::string& path) {
  HostInfo info;
  std::optional<std::uint32_t> passed_owner;
  return files_.OwnEntryInfo(directory_info, path, &info, &passed_owner) == 0 &&
         info.kind == HostKind::kRegular;
}

// The entries of a directory listed as names that look like what pattern
// was after, each with the DOS form the search saw and why it passed the
// entry over.
std::vector<LookAlike> DirectorySearch::LookAlikes(const std::string& host_directory,
                                                   const std::vector<std::string>& names,
                                                   const std::vector<std::string>& passed_over,
                                                   std::string_view pattern) {
  std::vector<LookAlike> look_alikes;
  for (const std::string& name : names) {
    if (!LooksLike(name, pattern)) continue;
    const std::optional<Text> dos = files_.DosFormOf(host_directory, names, name);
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

}  // namespace tarnvel
