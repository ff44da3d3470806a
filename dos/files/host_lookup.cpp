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

// The memos a look-up works with: the run's, or its own where the run keeps
// none.
struct Memos {
  FolderMemo& folders;
  ShortNameMemo& short_names;
  RunUser& user;
};

// What FindEntry found, or ENOENT with the first third user's entry it
// passed over (empty when none).
struct FoundEntry {
  HostStatus status = ENOENT;
  std::string path;
  HostInfo info;
  std::string passed_over;
  std::uint32_t passed_over_owner = 0;
  // Whether the folder looked in was not there as a directory: it could not
  // be listed for being missing or no directory, or the path of its entry
  // met something that is not a directory.
  bool folder_gone = false;
};

// Facts about the entry at path of folder, as OwnEntryInfo gives them; a
// third user's entry passed over is kept in found, the first one only.
HostStatus SeeEntry(HostFileSystem& host, RunUser& user, const Folder& folder,
                    const std::string& path, HostInfo* info, FoundEntry& found) {
  std::optional<std::uint32_t> passed_owner;
  const HostStatus status = OwnEntryInfo(host, user, folder.info, path, info, &passed_owner);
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
                     const Memos& memos, std::vector<std::string>* others) {
  FoundEntry found;
  const std::string small = AsciiSmallLetters(component);
  for (std::string_view name : {component, std::string_view(small)}) {
    found.path = JoinHostPath(folder.path, name);
    found.status = SeeEntry(host, memos.user, folder, found.path, &found.info, found);
    found.folder_gone = found.status == ENOTDIR;
    if (found.status != ENOENT) return found;
    if (small == component) break;
  }

  std::vector<std::string> names;
  if (const HostStatus status = host.ListDirectory(folder.path, &names); status != 0) {
    found.status = status;
    found.folder_gone = status == ENOENT || status == ENOTDIR;
    return found;
  }
  // Every short name holds "~"; any other component is an entry's own form.
  const ShortNames* given = component.find('~') == std::string_view::npos
                                ? nullptr
                                : &ShortNamesOf(folder.path, names, memos.short_names);
  for (const std::string& name : names) {
    // Tried above, and not there to be seen.
    if (name == component || name == small) continue;
    const std::optional<Text> dos = DosFormOfHostName(name, given);
    if (!dos || !SameDosName(*dos, component)) continue;
    const std::string path = JoinHostPath(folder.path, name);
    if (found.status == 0) {
      HostInfo info;
      if (SeeEntry(host, memos.user, folder, path, &info, found) == 0) others->push_back(name);
      continue;
    }
    found.status = SeeEntry(host, memos.user, folder, path, &found.info, found);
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

// The part of resolved that names the folder in which its component i is
// looked up: up to the component before, or the drive ("D:") or network
// start ("\\") for the first.
std::string_view FolderPart(std::string_view resolved,
                            const std::vector<std::string_view>& components, std::size_t i) {
  if (i == 0) return resolved.substr(0, 2);
  const std::string_view before = components[i - 1];
  return resolved.substr(0,
                         static_cast<std::size_t>(before.data() - resolved.data()) + before.size());
}

FolderMemo::Folder* Remembered(FolderMemo& memo, std::string_view resolved, std::size_t skipped) {
  for (FolderMemo::Folder& folder : memo.reached) {
    if (folder.resolved == resolved && folder.skipped == skipped) return &folder;
  }
  return nullptr;
}

// A folder a walk reached, with what it is now.
void Remember(FolderMemo& memo, std::string_view resolved, std::size_t skipped,
              const std::string& host_path, const HostInfo& info) {
  if (FolderMemo::Folder* known = Remembered(memo, resolved, skipped)) {
    known->host_path = host_path;
    known->info = info;
    return;
  }
  memo.reached.push_back({std::string(resolved), skipped, host_path, info});
}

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

// The walk of the components of resolved, from the deepest folder on the
// way that a walk from the same start reached before; the last component is
// always looked at. Each folder reached is remembered.
HostLookup WalkPath(HostFileSystem& host, std::string_view resolved, const LookUpContext& context,
                    const Memos& memos) {
  HostLookup lookup;
  // Both a drive ("D:") and a network start ("\\") are two characters.
  const std::vector<std::string_view> components = SplitPath(resolved.substr(2), "\\");
  const WalkStart start =
      StartOfWalk(host, resolved, components.size(), context.working_components);
  std::size_t next = std::max(start.skipped, components.empty() ? 0 : components.size() - 1);
  const FolderMemo::Folder* remembered = nullptr;
  for (;; --next) {
    remembered = Remembered(memos.folders, FolderPart(resolved, components, next), start.skipped);
    if (remembered || next == start.skipped) break;
  }

  const bool resumed = remembered != nullptr;
  if (resumed) {
    lookup.host_path = remembered->host_path;
    lookup.info = remembered->info;
  } else {
    lookup.host_path = start.directory;
    if (lookup.host_path.empty()) {
      lookup.status = ENOTDIR;
      return lookup;
    }
    // The facts of the directory the walk starts in tell whether others may
    // put entries there; each further directory's come with its look-up. A
    // start that is not there holds nothing, as its walk then finds.
    lookup.status = host.Stat(lookup.host_path, &lookup.info);
    if (lookup.status == 0) {
      Remember(memos.folders, FolderPart(resolved, components, next), start.skipped,
               lookup.host_path, lookup.info);
    }
    if (lookup.status == ENOENT || lookup.status == ENOTDIR) {
      if (start.skipped == components.size()) {
        lookup.status = ENOTDIR;
        return lookup;
      }
      lookup.info = HostInfo();
    } else if (lookup.status != 0) {
      return lookup;
    }
  }

  for (std::size_t i = next; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    const std::string directory = lookup.host_path;
    const HostInfo directory_info = lookup.info;
    const Folder folder{directory, directory_info};
    std::vector<std::string> others;
    FoundEntry found =
        FindEntry(host, folder, components[i], memos, ClashToLookFor(context, others));
    if (found.folder_gone && resumed && i == next) {
      // What was remembered has gone: the path is walked afresh.
      memos.folders.reached.clear();
      return WalkPath(host, resolved, context, memos);
    }
    KeepClash(context, FolderPart(resolved, components, i + 1), folder, found, others);
    if (found.status == ENOENT && last) {
      // Where a new file of this name is created: its DOS form exactly.
      lookup.host_path = JoinHostPath(lookup.host_path, components[i]);
      lookup.status = ENOENT;
      lookup.passed_over = std::move(found.passed_over);
      lookup.passed_over_owner = found.passed_over_owner;
      return lookup;
    }
    if (found.status == ENOENT ||
        (found.status == 0 && !last && found.info.kind != HostKind::kDirectory)) {
      lookup.status = ENOTDIR;
      lookup.missing = components[i];
      lookup.missing_is_file = found.status == 0;
      lookup.passed_over = std::move(found.passed_over);
      lookup.passed_over_owner = found.passed_over_owner;
      return lookup;
    }
    if (found.status != 0) {
      lookup.status = found.status;
      return lookup;
    }
    if (found.info.kind == HostKind::kDirectory) {
      Remember(memos.folders, FolderPart(resolved, components, i + 1), start.skipped, found.path,
               found.info);
    }
    lookup.host_path = std::move(found.path);
    lookup.info = found.info;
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

HostStatus OwnEntryInfo(HostFileSystem& host, RunUser& user, const HostInfo& directory_info,
                        const std::string& path, HostInfo* info,
                        std::optional<std::uint32_t>* passed_owner) {
  if (!directory_info.shared_sticky) return host.Stat(path, info);
  if (const HostStatus status = host.StatLink(path, info); status != 0) return status;
  if (info->owner != user.Of(host) && info->owner != directory_info.owner) {
    *passed_owner = info->owner;
    return ENOENT;
  }
  return info->kind == HostKind::kSymbolicLink ? host.Stat(path, info) : 0;
}

HostLookup LookUpHostPath(HostFileSystem& host, std::string_view resolved,
                          const LookUpContext& context) {
  FolderMemo own_folders;
  ShortNameMemo own_short_names;
  RunUser own_user;
  const Memos memos{context.folders ? *context.folders : own_folders,
                    context.short_names ? *context.short_names : own_short_names,
                    context.user ? *context.user : own_user};
  return WalkPath(host, resolved, context, memos);
}

HostLookup LookUpHostDirectory(HostFileSystem& host, std::string_view resolved_directory,
                               const LookUpContext& context) {
  HostLookup lookup = LookUpHostPath(host, resolved_directory, context);
  if (lookup.status == ENOENT || (lookup.status == 0 && lookup.info.kind != HostKind::kDirectory)) {
    lookup.status = ENOTDIR;
  }
  return lookup;
}

}  // namespace tarnvel
