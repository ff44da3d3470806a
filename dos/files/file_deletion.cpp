#include "dos/files/file_deletion.h"

#include "dos/files/file_failure.h"
#include "dos/files/host_errors.h"
#include "dos/run/run_error.h"

namespace tarnvel {

Deletion FileDeletion::DeleteFile(std::string_view name, RaiseSite site) {
  // The empty name names no file at all.
  if (name.empty()) RaiseOn({name}, kFileNotFound, site);
  // Wildcards are refused: a deletion takes only ever the one file named.
  const Text resolved = files_.Resolve(name, Wildcards::kRefused, site);
  FileSubject subject{name, resolved};
  if (open_.IsOpenInMode(resolved, {FileMode::kInput, FileMode::kAppend, FileMode::kByteAccess})) {
    RaiseAlreadyOpen(subject, site);
  }
  const HostLookup found = files_.LookUp(subject, HostAction::kDelete, site);
  subject.host_path = found.host_path;
  // A hidden file can be named, but DOS deletes none.
  if (IsHidden(found.host_path)) {
    RaiseOn(subject, kFileNotFound, site, "it is hidden (its name begins with a dot)");
  }
  if (found.info.kind != HostKind::kDirectory && found.info.kind != HostKind::kRegular) {
    RaiseOn(subject, kFileNotFound, site, "it is not an ordinary file");
  }
  if (RefusedForWriting(found.info)) RefuseWriting(subject, found.info, site);
  // The look-up followed a link to the file it leads to; the removal takes
  // the link itself.
  HostInfo entry;
  if (const HostStatus status = host_.StatLink(found.host_path, &entry); status != 0) {
    RaiseHostFailure(subject, status, HostAction::kDelete, site);
  }
  const HostStatus status = host_.Remove(found.host_path);
  if (status != 0) RaiseHostFailure(subject, status, HostAction::kDelete, site);
  return Deletion{resolved, found.host_path, entry};
}

}  // namespace tarnvel
