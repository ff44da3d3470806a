#pragma once

// Finding the host entry behind a resolved DOS path, component by component:
// an entry named as the component, or as the component in small letters, is
// taken without listing the directory; otherwise the first entry in the
// host's order whose DOS form is the same name as the component (SameDosName).
// Only a component that holds "~" can be a short name, so only such a
// component needs the short names of its directory. An entry that Stat
// cannot see (a dangling link) matches nothing, and neither does an entry
// that a third user put in a directory anyone can write in (OwnEntryInfo).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/files/dos_names.h"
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
  // A failed look-up that passed over a third user's entry of the name it
  // sought in a shared sticky directory: that entry and its owner, for the
  // sysop. Where it is host_path itself, a file created there would be that
  // user's entry.
  std::string passed_over;
  std::uint32_t passed_over_owner = 0;
};

// The host directories that the run's walks have reached (the drive roots
// and the working directory they start from among them), each under the
// resolved path that names it and how its walk started, with its facts for
// the entries found in it: whether others can put entries there, and whose
// it is. A run names a few files in one or two folders, so each folder on
// their way is walked to once a run, and the run stays in the folders it
// first reached, where its lock is and its searches looked: a folder of the
// same DOS form made beside one of them later does not move it. Only the
// folders before the last component serve: the last one of every look-up is
// looked at, so that an entry or a folder that has come or gone since shows
// as it is now. A remembered folder that is not there any more to be looked
// in (it cannot be listed for being missing or no directory, or the path of
// its entry meets something that is no directory) makes the look-up forget
// every folder and walk its path afresh: a folder removed or renamed shows
// as it is too.
struct FolderMemo {
  struct Folder {
    std::string resolved;
    // How many leading components of resolved its walk skipped as the
    // working directory's: 0 for a walk from the root.
    std::size_t skipped = 0;
    std::string host_path;
    HostInfo info;
  };
  std::vector<Folder> reached;
};

// The short names given in each host directory that the run has needed them
// for, by host path. Giving them takes the whole listing, so a directory's
// are given once a run; they stay what they were for the rest of it, even
// when the directory changes.
struct ShortNameMemo {
  std::map<std::string, ShortNames, std::less<>> directories;
};

// The user the run acts as (the effective user), asked of the host the first
// time a folder anyone can write in needs it: a run never changes its user.
class RunUser {
 public:
  std::uint32_t Of(HostFileSystem& host) {
    if (!user_) user_ = host.UserId();
    return *user_;
  }

 private:
  std::optional<std::uint32_t> user_;
};

// The first name of a run that matched more than one entry of a host
// directory when the directory was listed for it: host names that differ
// only in case or beyond the 8.3 form have the same DOS form, and the
// listing's order decides which is taken.
struct NameClash {
  Text dos_name;                    // the resolved path up to the component that matched
  std::string directory;            // the host directory listed
  std::string taken;                // the host name of the entry taken
  std::vector<std::string> others;  // the other host names, in listing order
};

// What a look-up is told besides the path, and what it keeps for the run.
struct LookUpContext {
  // How many leading components of the path are the working directory's
  // (ResolveName tells): the look-up starts in the working directory and
  // walks only the components after them, so that a sibling of the same DOS
  // form is never taken for it.
  std::size_t working_components = 0;
  // Without folders, every folder on the way is walked to afresh; without
  // short_names, short names are given afresh; without user, the user is
  // asked afresh.
  FolderMemo* folders = nullptr;
  ShortNameMemo* short_names = nullptr;
  RunUser* user = nullptr;
  // Where the first name that matched several entries is kept; a clash is
  // looked for only while it is empty.
  std::optional<NameClash>* first_clash = nullptr;
};

// Facts about the entry at path, which lies in a directory described by
// directory_info, as Stat gives them. In a directory that is sticky and
// writable by others (as /tmp is), an entry that belongs neither to the
// running user (user) nor to the directory's owner is none of ours: anyone may have
// put it there under the name the run looks for, so it is passed over as
// though it were not there (ENOENT, with its owner in *passed_owner). What
// counts is the entry itself: a third user's link to our own folder is still
// the third user's. Elsewhere this is one Stat, as it always was.
HostStatus OwnEntryInfo(HostFileSystem& host, RunUser& user, const HostInfo& directory_info,
                        const std::string& path, HostInfo* info,
                        std::optional<std::uint32_t>* passed_owner);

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

// Whether two descriptions are of the same file: the same device and inode.
inline bool SameHostFile(const HostInfo& a, const HostInfo& b) {
  return a.device == b.device && a.inode == b.inode;
}

// An entry whose name begins with a dot plays the part of a hidden file: it
// can be named, but no search lists it and no delete removes it.
inline bool IsHidden(std::string_view host_path) {
  return host_path.substr(host_path.rfind('/') + 1).starts_with('.');
}

// resolved is the result of ResolveName. A drive that has no host directory
// looks up as ENOTDIR.
HostLookup LookUpHostPath(HostFileSystem& host, std::string_view resolved,
                          const LookUpContext& context = {});

// The host directory that a resolved directory path names ("D:\NET", "D:\"
// or "D:" for the root, "\\SERVER\DIR"), for listing it in a directory
// search: status 0 and host_path, or a failure as above; ENOTDIR when it is
// missing or not a directory.
HostLookup LookUpHostDirectory(HostFileSystem& host, std::string_view resolved_directory,
                               const LookUpContext& context = {});

}  // namespace tarnvel
