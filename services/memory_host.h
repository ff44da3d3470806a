#pragma once

#include "services/host_fs.h"

namespace tarnvel {

// An in-memory host for tests (to be completed).
class MemoryHost;

}  // namespace tarnvel
