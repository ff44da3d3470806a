#pragma once

// Finding the host entry behind a resolved DOS path, component by component:
// an entry named as the component, or as the component in small letters, is
// taken without listing the directory; otherwise the first entry in the
// host's order whose DOS form is the same name as the component (SameDosName).
// Only a component that holds "~" can be a short name, so only such a
// component needs the short names of its directory. An entry that Stat
// cannot see (a dangling link) matches nothing.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_names.h"
#include "platform/host_fs.h"

namespace tarnvel {

struct HostLookup {
  // 0: found, host_path names the entry and info describes it.
  // ENOENT: the last component is missing; host_path is where a new file of
  //   that name is created (the DOS form in the matched directory).
  // ENOTDIR: an earlier component is missing or is not a directory;
  //   host_path is the last directory that is there, missing the component
  //   that it does not hold as a directory (empty for a drive that has no
  //   host directory), and missing_is_file whether it holds it as a file.
  // Any other errno: the host failed while the path was looked up.
  HostStatus status = 0;
  std::string host_path;
  HostInfo info;
  Text missing;
  bool missing_is_file = false;
};

// The host directory behind the directory part of the last path looked up.
// A run appends to the same file over and over; with this its directory is
// looked up once. A remembered directory serves only to find an entry that
// is there: any miss is looked up afresh, so a directory that has gone still
// shows as missing.
struct DirectoryMemo {
  std::string resolved_directory;
  std::string host_directory;
};

// The short names given in each host directory that the run has needed them
// for, by host path. Giving them takes the whole listing, so a directory's
// are given once a run; they stay what they were for the rest of it, even
// when the directory changes.
struct ShortNameMemo {
  std::map<std::string, ShortNames, std::less<>> directories;
};

// The short names of host directory directory, whose entries are listing:
// from memo, or given now and remembered there.
const ShortNames& ShortNamesOf(const std::string& directory,
                               const std::vector<std::string>& listing, ShortNameMemo& memo);

// The DOS form of the entry host_name of host directory directory: its own,
// found without listing; else its short name, for which the directory is
// listed (once a run). 0, or the host's answer to the listing; ENOENT when
// the directory does not hold the entry.
HostStatus DosFormOfHostEntry(HostFileSystem& host, const std::string& directory,
                              std::string_view host_name, ShortNameMemo& memo, Text* dos_form);

// resolved is the result of ResolveName. A drive that has no host directory
// looks up as ENOTDIR. Without short_names, short names are given afresh.
HostLookup LookUpHostPath(HostFileSystem& host, std::string_view resolved,
                          DirectoryMemo* memo = nullptr, ShortNameMemo* short_names = nullptr);

// The host directory that a resolved directory path names ("D:\NET", "D:\"
// or "D:" for the root, "\\SERVER\DIR"), for listing it in a directory
// search: status 0 and host_path, or a failure as above; ENOTDIR when it is
// missing or not a directory.
HostLookup LookUpHostDirectory(HostFileSystem& host, std::string_view resolved_directory,
                               ShortNameMemo* short_names = nullptr);

}  // namespace tarnvel
