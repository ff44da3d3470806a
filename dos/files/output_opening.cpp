#include "dos/files/output_opening.h"

#include <cerrno>
#include <string>

#include "dos/files/file_failure.h"
#include "dos/files/host_errors.h"
#include "dos/run/run_error.h"

namespace tarnvel {

// Looks the subject's resolved name up for an open with write access: the
// entry found, or the place where a missing file is created.
HostLookup OutputOpening::LookUpForWriting(FileSubject subject, RaiseSite site) {
  HostLookup found = names_.LookUp(subject, HostAction::kOpenForWriting, site);
  subject.host_path = found.host_path;
  if (found.status == 0 && RefusedForWriting(found.info)) RefuseWriting(subject, found.info, site);
  // The file would be created where a third user's entry of that very name
  // stands, in a folder anyone can write in: an open there writes into
  // whatever that user put there.
  if (found.status == ENOENT && found.passed_over == found.host_path) {
    RaiseOn(subject, kPathFileAccessError, site,
            HintText({"it belongs to user ", std::to_string(found.passed_over_owner),
                      ", not to you or the folder's owner, in a folder anyone can write in: the "
                      "run does not write into another user's file there"}));
  }
  return found;
}

OutputOpening::HostPlace OutputOpening::PlaceOf(const std::string& host_path) {
  const std::size_t split = host_path.rfind('/');
  return {host_path.substr(0, split == 0 ? 1 : split), host_path.substr(split + 1)};
}

// Opens path, which is at place, through lock, the run's lock of its
// directory where it has one (a directory swapped in the path meanwhile
// changes nothing), and never through a symbolic link: the host's answer.
HostStatus OutputOpening::OpenAt(const std::string& path, const HostPlace& place, int lock,
                                 HostAccess access, bool create, int* handle) {
  return host_.OpenUnfollowed(lock, lock == kNoLock ? path : place.name, access, create, handle);
}

// Opens path, the subject's host path, which is at place, with the first of
// accesses that the host grants (a refusal moves on to the next), into
// file: its handle, what it may do, and its facts as its handle tells them,
// the open's answer. Others may write the directory of a file the program
// writes, so it is opened as OpenAt opens.
HostStatus OutputOpening::OpenWithAccess(const FileSubject& subject, const std::string& path,
                                         const HostPlace& place, int lock,
                                         std::span<const HostAccess> accesses, bool create,
                                         OutputFile& file, RaiseSite site) {
  HostStatus status = EACCES;
  for (const HostAccess access : accesses) {
    status = OpenAt(path, place, lock, access, create, &file.handle);
    file.readable = access != HostAccess::kWrite;
    file.writable = access != HostAccess::kRead;
    if (status != EACCES && status != EPERM) break;
  }
  if (status == ELOOP) RefuseSymbolicLink(subject, site);
  if (status != 0) return status;
  const HostStatus described = host_.Describe(file.handle, &file.info);
  if (described != 0) {
    host_.Close(file.handle);
    RaiseHostFailure(subject, described, HostAction::kOpenForWriting, site);
  }
  file.length_at_open = file.info.size;
  return 0;
}

// What was written through a link would land in a file that lives
// elsewhere, in whatever place the link was made to point.
void OutputOpening::RefuseSymbolicLink(const FileSubject& subject, RaiseSite site) {
  HostInfo target;
  const bool dangling = host_.Stat(std::string(subject.host_path), &target) == ENOENT;
  RaiseOn(subject, kPathFileAccessError, site,
          dangling ? "it is a symbolic link to a place that does not exist, and a file written is "
                     "never written through a link"
                   : "a symbolic link stands in its place, and a file written is never written "
                     "through a link",
          ELOOP);
}

// The open file is refused as the look-up would have refused it, and when
// it has a second name: that hard link may be any file of the system. Every
// open of a route line asks, and nearly every one is let through at once.
void OutputOpening::CheckOpenedForWriting(const FileSubject& subject, const OutputFile& file,
                                          RaiseSite site) {
  // A file not refused is a regular one: a second name of it is a hard link.
  if (!RefusedForWriting(file.info) && file.info.links <= 1) [[likely]]
    return;
  RefuseOpened(subject, file, site);
}

void OutputOpening::RefuseOpened(const FileSubject& subject, const OutputFile& file,
                                 RaiseSite site) {
  const bool linked = file.info.kind == HostKind::kRegular && file.info.links > 1;
  host_.Close(file.handle);
  if (!linked) RefuseWriting(subject, file.info, site);
  RaiseOn(
      subject, kPathFileAccessError, site,
      HintText({"a hard link stands in its place (the file has ", std::to_string(file.info.links),
                " names), and a file written is never written into one"}));
}

// An open of a remembered entry failed: the entry's own facts decide, as the
// look-up before the open would have.
void OutputOpening::FailOpenForWriting(const FileSubject& subject, HostStatus status,
                                       RaiseSite site) {
  HostInfo info;
  if (host_.Stat(std::string(subject.host_path), &info) == 0 && RefusedForWriting(info)) {
    RefuseWriting(subject, info, site);
  }
  RaiseHostFailure(subject, status, HostAction::kOpenForWriting, site);
}

// Only an entry found under its DOS form exactly is remembered: the look-up
// tries that name first, so opening it straight away finds what the look-up
// would find.
void OutputOpening::RememberEntry(std::string_view resolved, std::uint64_t generation,
                                  const std::string& host_path, const HostPlace& place) {
  const std::string_view dos_name = resolved.substr(resolved.rfind('\\') + 1);
  if (dos_name != place.name) return;
  remembered_entry_.resolved = resolved;
  remembered_entry_.generation = generation;
  remembered_entry_.host_path = host_path;
  remembered_entry_.place = place;
  remembered_entry_.lock = lock_.Holding(place.directory);
  remembered_entry_.lock_changes = lock_.Changes();
}

// The lock of the remembered entry's directory, looked for again only when
// the lock has changed since: every open of a route line asks.
int OutputOpening::RememberedLock() {
  RememberedEntry& entry = remembered_entry_;
  if (entry.lock_changes != lock_.Changes()) {
    entry.lock = lock_.Holding(entry.place.directory);
    entry.lock_changes = lock_.Changes();
  }
  return entry.lock;
}

// Opens the file that the subject's resolved name names with write access,
// creating it when it is missing, into file. The file a run appends to is
// opened by its remembered host path at once, without looking it up; when
// it has gone, it is looked up afresh.
void OutputOpening::Open(FileSubject subject, std::uint64_t generation,
                         std::span<const HostAccess> accesses, OutputFile& file, RaiseSite site) {
  const RememberedEntry& remembered_entry = remembered_entry_;
  if (SameName(remembered_entry.resolved, remembered_entry.generation, subject.resolved,
               generation)) {
    subject.host_path = remembered_entry.host_path;
    const HostStatus status =
        OpenWithAccess(subject, remembered_entry.host_path, remembered_entry.place,
                       RememberedLock(), accesses, false, file, site);
    if (status == 0) {
      CheckOpenedForWriting(subject, file, site);
      AssignChanged(file.host_path, remembered_entry.host_path);
      return;
    }
    if (status != ENOENT) FailOpenForWriting(subject, status, site);
  }
  const HostLookup found = LookUpForWriting(subject, site);
  subject.host_path = found.host_path;
  const HostPlace place = PlaceOf(found.host_path);
  const HostStatus status = OpenWithAccess(
      subject, found.host_path, place, lock_.Holding(place.directory), accesses, true, file, site);
  if (status != 0) RaiseHostFailure(subject, status, HostAction::kOpenForWriting, site);
  CheckOpenedForWriting(subject, file, site);
  RememberEntry(subject.resolved, generation, found.host_path, place);
  AssignChanged(file.host_path, found.host_path);
}

HostStatus OutputOpening::OpenToReadAgain(OutputFile& file) {
  const HostPlace place = PlaceOf(file.host_path);
  if (const HostStatus status = OpenAt(file.host_path, place, lock_.Holding(place.directory),
                                       HostAccess::kRead, false, &file.handle);
      status != 0) {
    return status;
  }
  file.readable = true;
  file.writable = false;
  return 0;
}

}  // namespace tarnvel
