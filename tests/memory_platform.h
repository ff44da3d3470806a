#pragma once

// A run's platform in memory, for tests of the services and steps: an
// in-memory host with a working directory of C:\WORK, and no terminal.

#include <gtest/gtest.h>

#include <functional>

#include "dos/file_service.h"
#include "dos/run_context.h"
#include "dos/run_error.h"
#include "platform/memory_host.h"

namespace tarnvel::testing {

class MemoryPlatformTest : public ::testing::Test {
 protected:
  MemoryPlatformTest() {
    host.AddDirectory("/work");
    host.SetWorkingDirectory("/work");
    StartRun(Platform{&host, nullptr, {}});
  }
  ~MemoryPlatformTest() override { CloseAllFiles(); }

  MemoryHost host;
};

// The error number that operation raises, or 0 when it raises none.
inline int ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace tarnvel::testing
