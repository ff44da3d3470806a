#include "dos/host_lookup.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "dos/dos_names.h"

namespace tarnvel {
namespace {

std::string JoinHostPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path != "/") path += '/';
  path += name;
  return path;
}

// The host directory a resolved path starts from: "/" for a network name
// (its server is the first component), else the root of its drive. Empty
// when the drive has no host directory.
std::string HostRootOf(HostFileSystem& host, std::string_view resolved) {
  if (resolved.starts_with("\\\\")) return "/";
  if (resolved.size() < 2 || resolved[1] != ':') return std::string();
  std::string root = host.DriveRoot(resolved[0]);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// The entry of directory whose DOS form is component. The names that equal
// the component or its small letters are tried first, without listing the
// directory; then the first entry in listing order whose DOS form is the same
// name. An entry that cannot be seen (a dangling link) does not match.
// ENOENT when nothing matches.
HostStatus FindEntry(HostFileSystem& host, const std::string& directory, std::string_view component,
                     ShortNameMemo& short_names, std::string* path, HostInfo* info) {
  const std::string small = AsciiSmallLetters(component);
  for (std::string_view name : {component, std::string_view(small)}) {
    *path = JoinHostPath(directory, name);
    const HostStatus status = host.Stat(*path, info);
    if (status != ENOENT) return status;
    if (small == component) break;
  }

  std::vector<std::string> names;
  if (const HostStatus status = host.ListDirectory(directory, &names); status != 0) return status;
  // Every short name holds "~"; any other component is an entry's own form.
  const ShortNames* given = component.find('~') == std::string_view::npos
                                ? nullptr
                                : &ShortNamesOf(directory, names, short_names);
  for (const std::string& name : names) {
    const std::optional<Text> dos = DosFormOfHostName(name, given);
    if (!dos || !SameDosName(*dos, component)) continue;
    *path = JoinHostPath(directory, name);
    const HostStatus status = host.Stat(*path, info);
    if (status != ENOENT) return status;
  }
  return ENOENT;
}

HostLookup LookUpFromRoot(HostFileSystem& host, std::string_view resolved,
                          ShortNameMemo& short_names) {
  HostLookup lookup;
  lookup.host_path = HostRootOf(host, resolved);
  if (lookup.host_path.empty()) {
    lookup.status = ENOTDIR;
    return lookup;
  }
  // Both a drive ("D:") and a network start ("\\") are two characters.
  const std::vector<std::string_view> components = SplitPath(resolved.substr(2), "\\");
  if (components.empty()) {
    lookup.status = host.Stat(lookup.host_path, &lookup.info);
    if (lookup.status == ENOENT) lookup.status = ENOTDIR;
    return lookup;
  }

  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    std::string path;
    HostInfo info;
    const HostStatus status =
        FindEntry(host, lookup.host_path, components[i], short_names, &path, &info);
    if (status == ENOENT && last) {
      // Where a new file of this name is created: its DOS form exactly.
      lookup.host_path = JoinHostPath(lookup.host_path, components[i]);
      lookup.status = ENOENT;
      return lookup;
    }
    if (status == ENOENT || (status == 0 && !last && info.kind != HostKind::kDirectory)) {
      lookup.status = ENOTDIR;
      lookup.missing = components[i];
      lookup.missing_is_file = status == 0;
      return lookup;
    }
    if (status != 0) {
      lookup.status = status;
      return lookup;
    }
    lookup.host_path = path;
    lookup.info = info;
  }
  return lookup;
}

}  // namespace

const ShortNames& ShortNamesOf(const std::string& directory,
                               const std::vector<std::string>& listing, ShortNameMemo& memo) {
  auto remembered = memo.directories.find(directory);
  if (remembered == memo.directories.end()) {
    remembered = memo.directories.emplace(directory, GiveShortNames(listing)).first;
  }
  return remembered->second;
}

HostStatus DosFormOfHostEntry(HostFileSystem& host, const std::string& directory,
                              std::string_view host_name, ShortNameMemo& memo, Text* dos_form) {
  std::optional<Text> dos = DosFormOfHostName(host_name);
  if (!dos) {
    std::vector<std::string> names;
    if (!memo.directories.contains(directory)) {
      if (const HostStatus status = host.ListDirectory(directory, &names); status != 0) {
        return status;
      }
    }
    dos = DosFormOfHostName(host_name, &ShortNamesOf(directory, names, memo));
  }
  if (!dos) return ENOENT;
  *dos_form = std::move(*dos);
  return 0;
}

HostLookup LookUpHostPath(HostFileSystem& host, std::string_view resolved, DirectoryMemo* memo,
                          ShortNameMemo* short_names) {
  ShortNameMemo for_this_look_up;
  ShortNameMemo& names = short_names ? *short_names : for_this_look_up;
  const std::size_t last_separator = resolved.find_last_of('\\');
  const std::string_view directory = resolved.substr(0, last_separator);
  const std::string_view last_name = resolved.substr(last_separator + 1);
  HostLookup lookup;
  if (memo && !last_name.empty() && memo->resolved_directory == directory) {
    lookup.status =
        FindEntry(host, memo->host_directory, last_name, names, &lookup.host_path, &lookup.info);
    // Only a miss is looked up again from the root; a failure is the answer.
    if (lookup.status != ENOENT) return lookup;
  }
  lookup = LookUpFromRoot(host, resolved, names);
  // Only the look-up of an entry in a directory tells where that directory
  // is; a drive's root ("D:\\", "D:") has none of its own to remember, and
  // its parent on the host lies outside the drive.
  const bool entry_in_directory = last_separator != std::string_view::npos && !last_name.empty();
  if (memo && entry_in_directory && (lookup.status == 0 || lookup.status == ENOENT)) {
    memo->resolved_directory = directory;
    memo->host_directory = lookup.host_path.substr(0, lookup.host_path.find_last_of('/'));
    if (memo->host_directory.empty()) memo->host_directory = "/";
  }
  return lookup;
}

HostLookup LookUpHostDirectory(HostFileSystem& host, std::string_view resolved_directory,
                               ShortNameMemo* short_names) {
  HostLookup lookup = LookUpHostPath(host, resolved_directory, nullptr, short_names);
  if (lookup.status == ENOENT || (lookup.status == 0 && lookup.info.kind != HostKind::kDirectory)) {
    lookup.status = ENOTDIR;
  }
  return lookup;
}

}  // namespace tarnvel
