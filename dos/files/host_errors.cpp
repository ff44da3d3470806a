/*
 * Picks one table by the action, then looks the host's status up in it; the tables share no state
 * and call nothing. Each table has a default, so a status it does not list still ends in an error
 * number. Zero is not treated as success: at an open for reading it would come out as
 * kFileNotFound, so callers ask only after a failure.
 */
#include "dos/files/host_errors.h"

#include <cerrno>

#include "dos/run/run_error.h"

namespace tarnvel {
namespace {

int AtOpenForReading(HostStatus status) {
  switch (status) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EIO:
      return kDeviceIoError;
    case ENOMEM:
      return kOutOfMemory;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    default:
      return kFileNotFound;
  }
}

int AtOpenForWriting(HostStatus status) {
  switch (status) {
    // A missing file is created; ENOENT at the create itself means that its
    // directory is gone.
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EROFS:
      return kPermissionDenied;
    case EMFILE:
    case ENFILE:
    // No room for a new directory entry counts as too many files here; the same ENOSPC at a write
    // gives kDiskFull.
    case ENOSPC:
    case EDQUOT:
      return kTooManyFiles;
    case EIO:
      return kDeviceIoError;
    case ENOMEM:
      return kOutOfMemory;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    default:
      return kPathFileAccessError;
  }
}

int AtWrite(HostStatus status) {
  switch (status) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBADF:
      return kPathFileAccessError;
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    // EIO lands here too, having no case of its own.
    default:
      return kDeviceIoError;
  }
}

int AtDelete(HostStatus status) {
  switch (status) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EROFS:
      return kPermissionDenied;
    case EIO:
      return kDeviceIoError;
    // Takes in EACCES, EPERM and EISDIR, among others.
    default:
      return kPathFileAccessError;
  }
}

}  // namespace

int ErrorForHostFailure(HostStatus status, HostAction action) {
  switch (action) {
    case HostAction::kOpenForReading:
      return AtOpenForReading(status);
    case HostAction::kRead:
      // The status plays no part: even EIO gives this number, unlike at an open.
      return kPathFileAccessError;
    case HostAction::kOpenForWriting:
      return AtOpenForWriting(status);
    case HostAction::kWrite:
      return AtWrite(status);
    case HostAction::kDelete:
      return AtDelete(status);
  }
  // Reached only by a value that is none of the enumerators.
  return kDeviceIoError;
}

}  // namespace tarnvel
