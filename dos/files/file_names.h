#pragma once

// The run's files by their names, over the host file system: what every
// kind of open shares (the checks made before the host is asked, the
// resolution of names with the last one remembered, the look-up of the host
// entry and the ways its failure is told). The memos of
// the run's look-ups are kept here, for every look-up to share.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/files/dos_names.h"
#include "dos/files/file_opening.h"
#include "dos/files/host_errors.h"
#include "dos/files/host_lookup.h"
#include "dos/files/open_files.h"
#include "dos/run/raise_site.h"
#include "dos/run/shown_names.h"
#include "dos/run/text.h"
#include "platform/host_fs.h"

namespace tarnvel {

class FileNames : public FileOpening {
 public:
  // names says how the names in what a failure tells are shown. The checks
  // of an open look at the files the run has open.
  FileNames(HostFileSystem& host, ShownNames names, const OpenFiles& open)
      : host_(host), names_(names), open_(open) {}
  FileNames(const FileNames&) = delete;
  FileNames& operator=(const FileNames&) = delete;

  // For the line input and the output. The folders on a look-up's way are
  // remembered for the run: a run names the same few files over and over.
  std::string_view CheckOpen(std::string_view name, int number,
                             std::initializer_list<FileMode> in_conflict, RaiseSite site) override;
  HostLookup LookUp(const FileSubject& subject, HostAction action, RaiseSite site) override;
  std::uint64_t ResolvedGeneration() const override { return remembered_name_.generation; }

  // name resolved as ResolveName does, good until the next name is
  // resolved. The name of the last resolution is taken from the memo here,
  // where the opens of every route line take it in.
  const Text& Resolve(std::string_view name, Wildcards wildcards, RaiseSite site) {
    const RememberedName& memo = remembered_name_;
    if (memo.valid && memo.wildcards == wildcards && memo.name == name) return memo.resolved;
    return ResolveAfresh(name, wildcards, site);
  }
  // The host entry of resolved (the last name resolved, or a directory on
  // its way); and the host directory of a resolved directory, as
  // LookUpHostDirectory finds it.
  HostLookup LookUpEntry(std::string_view resolved);
  HostLookup LookUpDirectory(std::string_view resolved_directory);
  // Facts about the entry at path of a host directory described by
  // directory_info, as OwnEntryInfo gives them for the run's user.
  HostStatus OwnEntryInfo(const HostInfo& directory_info, const std::string& path, HostInfo* info,
                          std::optional<std::uint32_t>* passed_owner);
  // The DOS form of the entry host_name of host_directory, whose entries are
  // listing: its own, else its short name.
  std::optional<Text> DosFormOf(const std::string& host_directory,
                                const std::vector<std::string>& listing,
                                const std::string& host_name);

  // The first name of the run that matched more than one host entry of its
  // DOS form, if any.
  const std::optional<NameClash>& FirstNameClash() const { return first_clash_; }

 private:
  // A run names its route list twice for every line, and its drive map and
  // working directory do not change: the last resolution is remembered.
  struct RememberedName {
    bool valid = false;
    Text name;
    Wildcards wildcards = Wildcards::kRefused;
    Text resolved;
    std::size_t working_components = 0;  // as ResolveName told them
    // Counts the resolutions made afresh, each a new resolved name as far as
    // the copies of it can tell; 0 before the first.
    std::uint64_t generation = 0;
  };

  const Text& ResolveAfresh(std::string_view name, Wildcards wildcards, RaiseSite site);
  // A failed look-up of subject's resolved name names a host path only
  // where it knows one: the place of a missing last component.
  [[noreturn]] void RaiseLookUpFailure(FileSubject subject, const HostLookup& found,
                                       HostAction action, RaiseSite site);
  // How the look-ups of resolved (the last name resolved, or a directory on
  // its way) go, with the run's memos.
  LookUpContext ContextOf(std::string_view resolved);
  Text LookAlikeFolders(const HostLookup& found);
  void RefuseDeviceName(std::string_view name, RaiseSite site);
  void RefuseDirectoryName(std::string_view name, const Text& resolved, RaiseSite site);

  HostFileSystem& host_;
  const ShownNames names_;
  const OpenFiles& open_;
  FolderMemo folders_;
  ShortNameMemo short_names_;
  RunUser user_;
  RememberedName remembered_name_;
  std::optional<NameClash> first_clash_;
};

}  // namespace tarnvel
