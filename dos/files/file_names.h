#pragma once

// The run's files by their names, over the host file system: what every
// kind of open shares (the checks made before the host is asked, the
// resolution of names with the last one remembered, the look-up of the host
// entry and the ways its failure is told), the directory search with the
// lock of the directory the run writes in, and the deletion.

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
#include "dos/files/search_result.h"
#include "dos/run/raise_site.h"
#include "dos/run/shown_names.h"
#include "dos/run/text.h"
#include "platform/host_fs.h"
#include "platform/terminal.h"

namespace tarnvel {

// Whether two descriptions are of the same file: the same device and inode.
inline bool SameHostFile(const HostInfo& a, const HostInfo& b) {
  return a.device == b.device && a.inode == b.inode;
}

class FileNames : public FileOpening {
 public:
  // Standard error tells the sysop at once when a run has to wait for
  // another; names says how the names in what it is told are shown. The
  // checks of an open and the deletion look at the files the run has open.
  FileNames(HostFileSystem& host, ErrorStream& errors, ShownNames names, const OpenFiles& open)
      : host_(host), errors_(errors), names_(names), open_(open) {}
  ~FileNames() override { ReleaseLock(); }
  FileNames(const FileNames&) = delete;
  FileNames& operator=(const FileNames&) = delete;

  // At either end of a run: the lock of the directory the run writes in
  // goes.
  void ReleaseLock();

  // The first ordinary file that matches pattern, and what else the
  // search saw.
  SearchResult SearchDirectory(std::string_view pattern, RaiseSite site);
  // The same search in a directory the run goes on to write in: first the
  // directory is locked against the other runs of the program that write
  // there (waiting, with a line on standard error, for one that holds it),
  // until the run ends. The search stops at the first file it finds.
  SearchResult SearchDirectoryForWriting(std::string_view pattern, RaiseSite site);
  // The entry a deletion removed, described as it was itself: a symbolic
  // link is removed, not the file it leads to.
  struct Deletion {
    Text resolved;
    std::string host_path;
    HostInfo entry;
  };
  Deletion DeleteFile(std::string_view name, RaiseSite site);

  // For the line input and the output. A look-up's directory is
  // remembered from the last one: a run names the same few files over and
  // over.
  std::string_view CheckOpen(std::string_view name, int number,
                             std::initializer_list<FileMode> in_conflict, RaiseSite site) override;
  HostLookup LookUp(const FileSubject& subject, HostAction action, RaiseSite site) override;
  int LockHolding(std::string_view host_path) const override;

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
  };

  const Text& Resolve(std::string_view name, Wildcards wildcards, RaiseSite site);
  // The host entry of resolved, the last name resolved.
  HostLookup LookUpResolved(std::string_view resolved);
  // A failed look-up of subject's resolved name names a host path only
  // where it knows one: the place of a missing last component.
  [[noreturn]] void RaiseLookUpFailure(FileSubject subject, const HostLookup& found,
                                       HostAction action, RaiseSite site);
  // How the look-ups of resolved (the last name resolved, or a directory on
  // its way) go, with the run's memos.
  LookUpContext ContextOf(std::string_view resolved, bool with_directory_memo);
  SearchResult Search(std::string_view pattern, bool for_writing, RaiseSite site);
  bool IsOrdinaryFile(const HostInfo& directory_info, const std::string& path);
  void LockDirectoryForTheRun(const std::string& host_directory, const Text& resolved);
  std::vector<LookAlike> LookAlikes(const std::string& host_directory,
                                    const std::vector<std::string>& names,
                                    const std::vector<std::string>& passed_over,
                                    std::string_view pattern);
  Text LookAlikeFolders(const HostLookup& found);
  void RefuseDeviceName(std::string_view name, RaiseSite site);
  void RefuseDirectoryName(std::string_view name, const Text& resolved, RaiseSite site);

  HostFileSystem& host_;
  ErrorStream& errors_;
  const ShownNames names_;
  const OpenFiles& open_;
  // The lock of the directory the run writes in, kNoLock for none, and
  // that directory's host path.
  int directory_lock_ = kNoLock;
  std::string locked_directory_;
  DirectoryMemo directory_memo_;
  ShortNameMemo short_names_;
  StartMemo starts_;
  RememberedName remembered_name_;
  std::optional<NameClash> first_clash_;
};

}  // namespace tarnvel
