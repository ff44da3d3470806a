#pragma once

// Finding the host entry behind a resolved DOS path, component by component:
// an entry named as the component, or as the component in small letters, is
// taken without listing the directory; otherwise the first entry in the
// host's order whose DOS form equals the component. An entry that Stat cannot
// see (a dangling link) matches nothing.

#include <string>
#include <string_view>

#include "platform/host_fs.h"

namespace tarnvel {

struct HostLookup {
  // 0: found, host_path names the entry and info describes it.
  // ENOENT: the last component is missing; host_path is where a new file of
  //   that name is created (the DOS form in the matched directory).
  // ENOTDIR: an earlier component is missing or is not a directory.
  // Any other errno: the host failed while the path was looked up.
  HostStatus status = 0;
  std::string host_path;
  HostInfo info;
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

// resolved is the result of ResolveName. A drive that has no host directory
// looks up as ENOTDIR.
HostLookup LookUpHostPath(HostFileSystem& host, std::string_view resolved,
                          DirectoryMemo* memo = nullptr);

// The host directory that a resolved directory path names ("D:\NET", "D:\"
// or "D:" for the root, "\\SERVER\DIR"), for listing it in a directory
// search: status 0 and host_path, or a failure as above; ENOTDIR when it is
// missing or not a directory.
HostLookup LookUpHostDirectory(HostFileSystem& host, std::string_view resolved_directory);

}  // namespace tarnvel
