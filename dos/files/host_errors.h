#pragma once

// How a host failure becomes the program's error number. The same errno
// means different things at different operations: a missing file is an error
// when reading but is simply created when writing.

#include "platform/host_fs.h"

namespace tarnvel {

enum class HostAction {
  kOpenForReading,  // also the listing of a directory search
  kRead,
  kOpenForWriting,  // a create, or an open with write access
  kWrite,           // also a seek, a truncate or a close of a written file
  kDelete,
};

int ErrorForHostFailure(HostStatus status, HostAction action);

}  // namespace tarnvel
