#include "dos/files/name_resolution.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos/files/host_lookup.h"
#include "dos/run/run_error.h"
#include "dos/run/shown_names.h"
#include "platform/host_fs.h"

namespace tarnvel {
namespace {

// The whole resolved path: drive, colon, separators and components.
constexpr std::size_t kMaxResolvedLength = 129;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The resolution of name fails with number, and the sysop is told why.
[[noreturn]] void RefuseName(int number, std::string_view name, Text why, RaiseSite site) {
  RaiseError(number, site, Diagnosis{.name = Text(name), .hint = std::move(why)});
}

// The current directory of the drive at host root, in DOS form without
// drive and leading separator ("WORK\NODES"): the working directory when it
// lies inside the root, else the root itself. A component without a DOS form
// of its own is written by its short name, which takes a listing of the
// directory that holds it.
Text CurrentDirectory(HostFileSystem& host, std::string_view name, std::string_view root,
                      ShortNameMemo& short_names, RaiseSite site) {
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  const std::string cwd = host.WorkingDirectory();
  if (cwd.empty() || cwd.front() != '/') {
    RefuseName(kDeviceUnavailable, name, "the working directory cannot be read", site);
  }
  std::string_view inside(cwd);
  if (inside == root) return Text();
  if (!inside.starts_with(root) || inside[root.size()] != '/') return Text();
  inside.remove_prefix(root.size());

  Text directory;
  std::string host_directory = root.empty() ? "/" : std::string(root);
  for (std::string_view host_name : SplitPath(inside, "/")) {
    Text dos_name;
    const HostStatus status =
        DosFormOfHostEntry(host, host_directory, host_name, short_names, &dos_name);
    if (status != 0) {
      RefuseName(kDeviceUnavailable, name,
                 HintText({"the working directory ", cwd, " cannot be written in DOS names (",
                           host_directory, " could not be listed to give ", host_name,
                           " a short name: ", std::strerror(status), ")"}),
                 site);
    }
    if (!directory.empty()) directory += '\\';
    directory += dos_name;
    if (host_directory != "/") host_directory += '/';
    host_directory += host_name;
  }
  return directory;
}

// Why a drive letter names no drive: the sysop's mapping of it, if any, and
// what is wrong with it. A mapping that is set is never called missing.
Text WhyNoDrive(HostFileSystem& host, char drive) {
  const std::string_view letter(&drive, 1);
  const std::string variable = "TARNVEL_DRIVE_" + std::string(letter);
  const std::optional<std::string> mapping = host.DriveMapping(drive);
  if (!mapping)
    return HintText({"drive ", letter, ": is not mapped, set ", variable, " to a directory"});
  if (mapping->empty()) {
    return HintText(
        {variable, " is set but empty; set it to the directory of drive ", letter, ":"});
  }
  HostInfo info;
  const HostStatus status = host.Stat(*mapping, &info);
  std::string why;
  if (status == ENOENT || status == ENOTDIR) {
    why = "does not exist";
    // The shell leaves a tilde in quotes as it is.
    if (mapping->starts_with('~')) why += " (a ~ in quotes is not your home: write the full path)";
  } else if (status != 0) {
    why = std::string("cannot be reached: ") + std::strerror(status);
  } else if (info.kind != HostKind::kDirectory) {
    why = "is not a directory";
  } else {
    why = "cannot be reached";
  }
  return HintText({variable, "=", *mapping, ", but ", *mapping, " ", why});
}

// A component without a DOS form of its own that names a host entry all the
// same (".fido", "my.node.d") is reached by the entry's short name: the
// sysop is told which. Empty when directory (a resolved path) is not there
// or holds no such entry.
Text ShortNameOfEntry(HostFileSystem& host, const ShownNames& shown, std::string_view directory,
                      std::string_view component, ShortNameMemo& short_names) {
  LookUpContext context;
  context.short_names = &short_names;
  const HostLookup found = LookUpHostDirectory(host, directory, context);
  std::vector<std::string> names;
  if (found.status != 0 || host.ListDirectory(found.host_path, &names) != 0) return {};
  for (const std::string& name : names) {
    if (AsciiCapitals(name) != component) continue;
    const std::optional<Text> dos =
        DosFormOfHostName(name, &ShortNamesOf(found.host_path, names, short_names));
    if (!dos) continue;
    HostInfo info;
    const std::string path = (found.host_path == "/" ? "" : found.host_path) + "/" + name;
    const bool folder = host.Stat(path, &info) == 0 && info.kind == HostKind::kDirectory;
    return Text("name the ") + (folder ? "folder " : "file ") + name + " by its short name " +
           shown.Shown(*dos);
  }
  return {};
}

// "." and ".." go away in the text of the name, before anything is looked
// up; the first keep components (a network name's server) stay. *untouched
// comes down to the fewest components that a ".." ever left.
std::vector<std::string_view> ResolveDots(std::string_view name,
                                          const std::vector<std::string_view>& components,
                                          std::size_t keep, std::size_t* untouched,
                                          RaiseSite site) {
  std::vector<std::string_view> resolved;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    const bool kept = i < keep;
    if (!kept && component == "..") {
      if (resolved.size() <= keep)
        RefuseName(kBadFileName, name, "\"..\" climbs above the root", site);
      resolved.pop_back();
      *untouched = std::min(*untouched, resolved.size());
    } else if (kept || component != ".") {
      resolved.push_back(component);
    }
  }
  return resolved;
}

}  // namespace

Text ResolveName(HostFileSystem& host, const ShownNames& names, std::string_view name,
                 Wildcards wildcards, ShortNameMemo* short_names, RaiseSite site,
                 std::size_t* working_components) {
  const std::string_view given = name;
  const bool network = name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]);
  Text start;                          // "D:" or the "\\" of a network name
  Text path;                           // the rest, from the root on
  std::size_t current_components = 0;  // how many of path's are the current directory's
  if (network) {
    start = "\\\\";
    path = name.substr(2);
  } else {
    char drive = 'C';
    if (name.size() >= 2 && name[1] == ':') {
      drive = AsciiCapitals(name.substr(0, 1))[0];
      name.remove_prefix(2);
    }
    const bool letter = drive >= 'A' && drive <= 'Z';
    const std::string root = letter ? host.DriveRoot(drive) : std::string();
    if (root.empty()) {
      RefuseName(kDeviceUnavailable, given,
                 letter ? WhyNoDrive(host, drive)
                        : names.Shown(std::string_view(&drive, 1)) + ": is not a drive letter",
                 site);
    }
    start = {drive, ':'};
    if (name.empty() || !IsSeparator(name.front())) {
      ShortNameMemo for_this_name;
      path = CurrentDirectory(host, given, root, short_names ? *short_names : for_this_name, site);
      current_components = SplitPath(path, "\\").size();
      path += '\\';
    }
    path += name;
  }

  while (!path.empty() && (path.back() == ' ' || path.back() == '\0')) path.pop_back();
  path = AsciiCapitals(path);

  std::size_t untouched = current_components;
  const std::vector<std::string_view> components =
      ResolveDots(given, SplitPath(path, "\\/"), network ? 1 : 0, &untouched, site);
  if (network && components.empty()) {
    RefuseName(kBadFileName, given, "a network name needs a server name", site);
  }

  Text resolved = start;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    const Wildcards allowed = last ? wildcards : Wildcards::kRefused;
    const std::optional<Text> dos_name = ShortenComponent(components[i], allowed);
    if (!dos_name) {
      ShortNameMemo for_this_name;
      const Text short_name = ShortNameOfEntry(host, names, resolved, components[i],
                                               short_names ? *short_names : for_this_name);
      RefuseName(kBadFileName, given,
                 HintText({names.Shown(components[i]), " ", WhyNoDosForm(components[i], allowed),
                           short_name.empty() ? "" : "; ", short_name}),
                 site);
    }
    if (i > 0 || !network) resolved += '\\';
    resolved += *dos_name;
  }
  if (components.empty()) resolved += '\\';
  if (resolved.size() > kMaxResolvedLength) {
    Text hint =
        HintText({"the path has ", std::to_string(resolved.size()), " characters, more than 129"});
    RaiseError(
        kBadFileName, site,
        Diagnosis{.name = Text(given), .resolved = std::move(resolved), .hint = std::move(hint)});
  }
  if (working_components) {
    *working_components = untouched == current_components ? current_components : 0;
  }
  return resolved;
}

}  // namespace tarnvel
