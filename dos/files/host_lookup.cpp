#include "dos/files/host_lookup.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "dos/files/dos_names.h"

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

// A directory a look-up looks in: its host path and its facts.
struct Folder {
  const std::string& path;
  const HostInfo& info;
};

// What FindEntry found, or ENOENT with the first third user's entry it
// passed over (empty when none).
struct FoundEntry {
  HostStatus status = ENOENT;
  std::string path;
  HostInfo info;
  std::string passed_over;
  std::uint32_t passed_over_owner = 0;
};

// Facts about the entry at path of folder, as OwnEntryInfo gives them; a
// third user's entry passed over is kept in found, the first one only.
HostStatus SeeEntry(HostFileSystem& host, const Folder& folder, const std::string& path,
                    HostInfo* info, FoundEntry& found) {
  std::optional<std::uint32_t> passed_owner;
  const HostStatus status = OwnEntryInfo(host, folder.info, path, info, &passed_owner);
  if (passed_owner && found.passed_over.empty()) {
    found.passed_over = path;
    found.passed_over_owner = *passed_owner;
  }
  return status;
}

// The entry of folder whose DOS form is component. The names that equal the
// component or its small letters are tried first, without listing the
// directory; then the first entry in listing order whose DOS form is the same
// name. An entry that cannot be seen (a dangling link, a third user's entry
// in a shared sticky directory) does not match. ENOENT when nothing matches.
// With others, an entry found by listing is followed by the rest of the
// listing, and others gets the host names of the other entries that match
// as well: only a listing shows such a clash.
FoundEntry FindEntry(HostFileSystem& host, const Folder& folder, std::string_view component,
                     ShortNameMemo& short_names, std::vector<std::string>* others) {
  FoundEntry found;
  const std::string small = AsciiSmallLetters(component);
  for (std::string_view name : {component, std::string_view(small)}) {
    found.path = JoinHostPath(folder.path, name);
    found.status = SeeEntry(host, folder, found.path, &found.info, found);
    if (found.status != ENOENT) return found;
    if (small == component) break;
  }

  std::vector<std::string> names;
  if (const HostStatus status = host.ListDirectory(folder.path, &names); status != 0) {
    found.status = status;
    return found;
  }
  // Every short name holds "~"; any other component is an entry's own form.
  const ShortNames* given = component.find('~') == std::string_view::npos
                                ? nullptr
                                : &ShortNamesOf(folder.path, names, short_names);
  for (const std::string& name : names) {
    // Tried above, and not there to be seen.
    if (name == component || name == small) continue;
    const std::optional<Text> dos = DosFormOfHostName(name, given);
    if (!dos || !SameDosName(*dos, component)) continue;
    const std::string path = JoinHostPath(folder.path, name);
    if (found.status == 0) {
      HostInfo info;
      if (SeeEntry(host, folder, path, &info, found) == 0) others->push_back(name);
      continue;
    }
    found.status = SeeEntry(host, folder, path, &found.info, found);
    if (found.status == ENOENT) continue;
    found.path = path;
    if (found.status != 0 || !others) return found;
  }
  return found;
}

// The host directory a walk starts from (the working directory, or the root
// of the drive or network name) and how many components it skips.
struct WalkStart {
  std::string directory;
  std::size_t skipped = 0;
};

WalkStart StartOfWalk(HostFileSystem& host, std::string_view resolved, std::size_t components,
                      std::size_t working_components) {
  if (working_components > 0 && working_components <= components) {
    return {host.WorkingDirectory(), working_components};
  }
  return {HostRootOf(host, resolved), 0};
}

// Facts about the directory a walk starts from, from memo when it has them.
HostStatus StartFacts(HostFileSystem& host, const std::string& directory, StartMemo* memo,
                      HostInfo* info) {
  if (memo) {
    if (const auto known = memo->directories.find(directory); known != memo->directories.end()) {
      *info = known->second;
      return 0;
    }
  }
  const HostStatus status = host.Stat(directory, info);
  if (memo && status == 0) memo->directories.emplace(directory, *info);
  return status;
}

// A walk of the components of resolved, the look-up and the directory that
// holds the last component looked up, with its facts.
struct Walk {
  HostLookup lookup;
  bool walked = false;  // whether any component was looked up
  std::string directory;
  HostInfo directory_info;
};

// The first clash of the run, if this look-up is the one that meets it.
std::vector<std::string>* ClashToLookFor(const LookUpContext& context,
                                         std::vector<std::string>& others) {
  return context.first_clash && !*context.first_clash ? &others : nullptr;
}

void KeepClash(const LookUpContext& context, std::string_view dos_name, const Folder& folder,
               const FoundEntry& found, std::vector<std::string>& others) {
  if (others.empty() || found.status != 0) return;
  *context.first_clash =
      NameClash{Text(dos_name), folder.path, found.path.substr(found.path.find_last_of('/') + 1),
                std::move(others)};
}

Walk WalkPath(HostFileSystem& host, std::string_view resolved, const LookUpContext& context,
              ShortNameMemo& short_names) {
  Walk walk;
  HostLookup& lookup = walk.lookup;
  // Both a drive ("D:") and a network start ("\\") are two characters.
  const std::vector<std::string_view> components = SplitPath(resolved.substr(2), "\\");
  const WalkStart start =
      StartOfWalk(host, resolved, components.size(), context.working_components);
  lookup.host_path = start.directory;
  if (lookup.host_path.empty()) {
    lookup.status = ENOTDIR;
    return walk;
  }
  // The facts of the directory the walk starts in tell whether others may
  // put entries there; each further directory's come with its look-up. A
  // start that is not there holds nothing, as its walk then finds.
  lookup.status = StartFacts(host, lookup.host_path, context.starts, &lookup.info);
  if (lookup.status == ENOENT || lookup.status == ENOTDIR) {
    if (start.skipped == components.size()) {
      lookup.status = ENOTDIR;
      return walk;
    }
    lookup.info = HostInfo();
  } else if (lookup.status != 0 || start.skipped == components.size()) {
    return walk;
  }

  for (std::size_t i = start.skipped; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    walk.walked = true;
    walk.directory = lookup.host_path;
    walk.directory_info = lookup.info;
    const Folder folder{walk.directory, walk.directory_info};
    std::vector<std::string> others;
    FoundEntry found =
        FindEntry(host, folder, components[i], short_names, ClashToLookFor(context, others));
    const std::string_view dos_name = resolved.substr(
        0, static_cast<std::size_t>(components[i].data() - resolved.data()) + components[i].size());
    KeepClash(context, dos_name, folder, found, others);
    if (found.status == ENOENT && last) {
      // Where a new file of this name is created: its DOS form exactly.
      lookup.host_path = JoinHostPath(lookup.host_path, components[i]);
      lookup.status = ENOENT;
      lookup.passed_over = std::move(found.passed_over);
      lookup.passed_over_owner = found.passed_over_owner;
      return walk;
    }
    if (found.status == ENOENT ||
        (found.status == 0 && !last && found.info.kind != HostKind::kDirectory)) {
      lookup.status = ENOTDIR;
      lookup.missing = components[i];
      lookup.missing_is_file = found.status == 0;
      lookup.passed_over = std::move(found.passed_over);
      lookup.passed_over_owner = found.passed_over_owner;
      return walk;
    }
    if (found.status != 0) {
      lookup.status = found.status;
      return walk;
    }
    lookup.host_path = std::move(found.path);
    lookup.info = found.info;
  }
  return walk;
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

HostStatus OwnEntryInfo(HostFileSystem& host, const HostInfo& directory_info,
                        const std::string& path, HostInfo* info,
                        std::optional<std::uint32_t>* passed_owner) {
  if (!directory_info.shared_sticky) return host.Stat(path, info);
  if (const HostStatus status = host.StatLink(path, info); status != 0) return status;
  if (info->owner != host.UserId() && info->owner != directory_info.owner) {
    *passed_owner = info->owner;
    return ENOENT;
  }
  return info->kind == HostKind::kSymbolicLink ? host.Stat(path, info) : 0;
}

HostLookup LookUpHostPath(HostFileSystem& host, std::string_view resolved,
                          const LookUpContext& context) {
  ShortNameMemo for_this_look_up;
  ShortNameMemo& names = context.short_names ? *context.short_names : for_this_look_up;
  DirectoryMemo* const memo = context.directory;
  const std::size_t last_separator = resolved.find_last_of('\\');
  const std::string_view directory = resolved.substr(0, last_separator);
  const std::string_view last_name = resolved.substr(last_separator + 1);
  if (memo && !last_name.empty() && memo->resolved_directory == directory &&
      memo->working_components == context.working_components) {
    const Folder folder{memo->host_directory, memo->directory_info};
    std::vector<std::string> others;
    FoundEntry found = FindEntry(host, folder, last_name, names, ClashToLookFor(context, others));
    KeepClash(context, resolved, folder, found, others);
    // Only a miss is looked up again from the start; a failure is the answer.
    if (found.status != ENOENT) {
      HostLookup lookup;
      lookup.status = found.status;
      lookup.host_path = std::move(found.path);
      lookup.info = found.info;
      return lookup;
    }
  }
  Walk walk = WalkPath(host, resolved, context, names);
  // Only the look-up of an entry in a directory tells where that directory
  // is; a drive's root ("D:\\", "D:") has none of its own to remember, and
  // its parent on the host lies outside the drive; nor does a look-up of the
  // working directory itself, which walks nothing.
  const bool entry_in_directory = last_separator != std::string_view::npos && !last_name.empty();
  const HostStatus status = walk.lookup.status;
  if (memo && entry_in_directory && walk.walked && (status == 0 || status == ENOENT)) {
    memo->resolved_directory = directory;
    memo->working_components = context.working_components;
    memo->host_directory = std::move(walk.directory);
    memo->directory_info = walk.directory_info;
  }
  return std::move(walk.lookup);
}

HostLookup LookUpHostDirectory(HostFileSystem& host, std::string_view resolved_directory,
                               const LookUpContext& context) {
  LookUpContext without_memo = context;
  without_memo.directory = nullptr;
  HostLookup lookup = LookUpHostPath(host, resolved_directory, without_memo);
  if (lookup.status == ENOENT || (lookup.status == 0 && lookup.info.kind != HostKind::kDirectory)) {
    lookup.status = ENOTDIR;
  }
  return lookup;
}

}  // namespace tarnvel
