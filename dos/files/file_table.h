#pragma once

// The table of open files under numbers 1 to 255, over the host file system,
// with what every kind of open shares: the checks made before the host is
// asked, the resolution of names with the last one remembered, and the ways
// a host failure is told. The directory search and the deletion, which work
// on names rather than open files, live here too.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/files/dos_names.h"
#include "dos/files/host_errors.h"
#include "dos/files/host_lookup.h"
#include "dos/run/raise_site.h"
#include "dos/run/run_error.h"
#include "dos/run/shown_names.h"
#include "dos/run/text.h"
#include "platform/host_fs.h"
#include "platform/terminal.h"

namespace tarnvel {

enum class FileMode { kInput, kAppend, kByteAccess };

// The end-of-data mark: it ends the data of a file read line by line, and an
// append near the end of a file goes over it.
inline constexpr char kEndOfData = 0x1A;

// One open file. The line input and the output keep what else they need in
// forms derived from it.
struct OpenFile {
  OpenFile(int number, FileMode mode, Text resolved, int handle)
      : number(number), mode(mode), resolved(std::move(resolved)), handle(handle) {}
  virtual ~OpenFile() = default;

  int number;
  FileMode mode;
  Text resolved;
  int handle;
  // Where it is on the host, for telling the sysop, and what the host told
  // of it at the open: which file it is.
  std::string host_path;
  HostInfo info;
};

// The file an operation works on, by what the operation has learnt of it so
// far: a failure is told with it.
struct FileSubject {
  std::string_view name = {};       // the name the operation was given
  std::string_view resolved = {};   // its resolved DOS path, once formed
  std::string_view host_path = {};  // the host entry behind it, once looked up
  long line = 0;                    // the line being read, counted from 1; 0 for none
};

inline FileSubject SubjectOf(const OpenFile& file) { return {{}, file.resolved, file.host_path}; }

// What a failure tells of subject, of the host's answer that caused it (0
// for none) and of what the sysop should know (empty for nothing).
Diagnosis Diagnosed(const FileSubject& subject, std::string_view hint = {}, HostStatus status = 0);
// Ends the run with error number, told so.
[[noreturn]] void RaiseOn(const FileSubject& subject, int number, RaiseSite site,
                          std::string_view hint = {}, HostStatus status = 0);

// Whether two descriptions are of the same file: the same device and inode.
inline bool SameHostFile(const HostInfo& a, const HostInfo& b) {
  return a.device == b.device && a.inode == b.inode;
}

class FileTable {
 public:
  // Standard error tells the sysop at once when a run has to wait for
  // another; names says how the names in what it is told are shown.
  FileTable(HostFileSystem& host, ErrorStream& errors, ShownNames names)
      : host_(host), errors_(errors), names_(names) {}
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  HostFileSystem& host() { return host_; }

  // The smallest file number that no open file uses.
  int NextFileNumber() const;
  // A number that names no open file is ignored.
  void CloseFile(int number, RaiseSite site);
  // At either end of a run.
  void CloseAllFiles();

  // The bare DOS name of the first ordinary file that matches pattern, or
  // the empty text.
  Text SearchDirectory(std::string_view pattern, RaiseSite site);
  // The same search in a directory the run goes on to write in: first the
  // directory is locked against the other runs of the program that write
  // there (waiting, with a line on standard error, for one that holds it),
  // until the run ends.
  Text SearchDirectoryForWriting(std::string_view pattern, RaiseSite site);
  // After a search that found nothing in a directory it could list: what
  // it looked for and where, and the entries there that look like it, each
  // with the name the search saw and why it was passed over. Empty after a
  // search that found a file or could not list its directory.
  const Text& LastSearchFoundNothing() const { return empty_search_; }
  // Whether the last search would have found the file of this resolved name.
  bool LastSearchWouldFind(std::string_view resolved) const;
  // After a search for a file to read that found one: the host directory,
  // the host name of the file found and those of the other ordinary files
  // that match, in the order the directory lists them. Only the first is
  // ever read, and it need not be the newest.
  struct Matches {
    std::string directory;
    std::string taken;
    std::vector<std::string> others;
  };
  const Matches& LastSearchMatches() const { return search_matches_; }
  // The entry a deletion removed, described as it was itself: a symbolic
  // link is removed, not the file it leads to.
  struct Deletion {
    Text resolved;
    std::string host_path;
    HostInfo entry;
  };
  Deletion DeleteFile(std::string_view name, RaiseSite site);

  // For the line input and the output.
  //
  // The checks that every open makes before it asks the host, in their
  // order; gives the resolved name.
  Text CheckOpen(std::string_view name, int number, RaiseSite site);
  bool IsOpenInMode(const Text& resolved, std::initializer_list<FileMode> modes) const;
  OpenFile* Find(int number);
  OpenFile& Add(std::unique_ptr<OpenFile> file);
  void Remove(const OpenFile& file);
  // The host entry of resolved, its directory remembered from the last
  // look-up: a run names the same few files over and over. resolved is the
  // last name resolved.
  HostLookup LookUp(std::string_view resolved);
  // The directory lock of the run when host_path names an entry of the
  // locked directory, else kNoLock: a file written there is opened through
  // the lock's handle.
  int LockHolding(std::string_view host_path) const;
  // The first name of the run that matched more than one host entry of its
  // DOS form, if any.
  const std::optional<NameClash>& FirstNameClash() const { return first_clash_; }

  [[noreturn]] void RaiseHostFailure(const FileSubject& subject, HostStatus status,
                                     HostAction action, RaiseSite site);
  // A failed look-up of subject's resolved name names a host path only
  // where it knows one: the place of a missing last component.
  [[noreturn]] void RaiseLookUpFailure(FileSubject subject, const HostLookup& found,
                                       HostAction action, RaiseSite site);
  [[noreturn]] void RaiseAlreadyOpen(const FileSubject& subject, RaiseSite site);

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
  // How the look-ups of resolved (the last name resolved, or a directory on
  // its way) go, with the run's memos.
  LookUpContext ContextOf(std::string_view resolved, bool with_directory_memo);
  Text Search(std::string_view pattern, bool for_writing, RaiseSite site);
  bool IsOrdinaryFile(const HostInfo& directory_info, const std::string& path);
  void LockDirectoryForTheRun(const std::string& host_directory, const Text& resolved);
  Text DescribeEmptySearch(const Text& directory, const std::string& host_directory,
                           const std::vector<std::string>& names,
                           const std::vector<std::string>& passed_over, std::string_view pattern);
  Text LookAlikeFolders(const HostLookup& found);
  void RefuseDeviceName(std::string_view name, RaiseSite site);
  void RefuseDirectoryName(std::string_view name, const Text& resolved, RaiseSite site);

  HostFileSystem& host_;
  ErrorStream& errors_;
  const ShownNames names_;
  // Each open file stays where it is while others come and go.
  std::vector<std::unique_ptr<OpenFile>> open_files_;
  // The lock of the directory the run writes in, kNoLock for none, and
  // that directory's host path.
  int directory_lock_ = kNoLock;
  std::string locked_directory_;
  DirectoryMemo directory_memo_;
  ShortNameMemo short_names_;
  StartMemo starts_;
  RememberedName remembered_name_;
  std::optional<NameClash> first_clash_;
  Text searched_;  // the resolved pattern of the last search
  Text empty_search_;
  Matches search_matches_;
};

// Only a regular file takes what the program writes: a FIFO would take a
// route line to whoever reads it, and a device would swallow it. The program
// keeps to the owner's write bit itself, so that a read-only route list is
// refused even for root.
bool RefusedForWriting(const HostInfo& info);
// Ends the run for a file the program refuses to write, telling the sysop
// why.
[[noreturn]] void RefuseWriting(const FileSubject& subject, const HostInfo& info, RaiseSite site);

}  // namespace tarnvel
