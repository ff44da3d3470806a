/*
 * Turns a failed file operation into the run error that ends the run. Whatever picks the error
 * number and the hint, each raise here goes through RaiseOn, which packs the subject into a
 * Diagnosis for RaiseError, so control does not come back to the caller. RefusedForWriting only
 * tests; RefuseWriting raises without testing again.
 */
#include "dos/files/file_failure.h"

#include <string>

namespace tarnvel {
namespace {

// Expects info that RefusedForWriting has refused: a regular file is told as read-only without a
// look at its write bit.
std::string_view WhyRefusedForWriting(const HostInfo& info) {
  switch (info.kind) {
    case HostKind::kRegular:
      return "the file is read-only (owner write bit clear)";
    case HostKind::kDirectory:
      return "it is a directory";
    case HostKind::kCharDevice:
      return "it is a character device, not a regular file";
    case HostKind::kBlockDevice:
      return "it is a block device, not a regular file";
    case HostKind::kFifo:
      return "it is a FIFO (named pipe), not a regular file";
    case HostKind::kSocket:
      return "it is a socket, not a regular file";
    case HostKind::kSymbolicLink:
      return "a symbolic link was put in its place";
    case HostKind::kOther:
      break;
  }
  return "it is not a regular file";
}

}  // namespace

// The values are matched by position, so a change to the order of Diagnosis must be followed here.
Diagnosis Diagnosed(const FileSubject& subject, std::string_view hint, HostStatus status) {
  return {Text(subject.name),
          Text(subject.resolved),
          std::string(subject.host_path),
          status,
          subject.line,
          Text(hint)};
}

void RaiseOn(const FileSubject& subject, int number, RaiseSite site, std::string_view hint,
             HostStatus status) {
  RaiseError(number, site, Diagnosed(subject, hint, status));
}

// The status serves twice: with action it selects the error number, and it is told unchanged in
// the diagnosis.
void RaiseHostFailure(const FileSubject& subject, HostStatus status, HostAction action,
                      RaiseSite site) {
  RaiseOn(subject, ErrorForHostFailure(status, action), site, {}, status);
}

// The status stays 0, as no answer of the host is behind this refusal.
void RaiseAlreadyOpen(const FileSubject& subject, RaiseSite site) {
  RaiseOn(subject, kFileAlreadyOpen, site, "this run has the file open already");
}

bool RefusedForWriting(const HostInfo& info) {
  return info.kind != HostKind::kRegular || !info.owner_writable;
}

void RefuseWriting(const FileSubject& subject, const HostInfo& info, RaiseSite site) {
  RaiseOn(subject, kPathFileAccessError, site, WhyRefusedForWriting(info));
}

}  // namespace tarnvel
