#pragma once

// A run's run-time over an in-memory host, for tests of the services and
// steps: a working directory of C:\WORK, and no console. The run reaches
// the host through faults, which a test arranges failures on. And the steps
// over a run-time of their own, on any host.

#include <gtest/gtest.h>

#include <functional>

#include "dos/run/run_error.h"
#include "dos/run_time.h"
#include "routegen/configuration_notes.h"
#include "routegen/route_line_writer.h"
#include "routegen/run_state.h"
#include "routegen/run_summary.h"
#include "testing/faulty_host.h"
#include "testing/memory_host.h"
#include "testing/memory_terminal.h"

namespace tarnvel::testing {

// The site that the operations a test asks for are raised at.
inline constexpr RaiseSite kAt{"test"};

class MemoryPlatformTest : public ::testing::Test {
 protected:
  MemoryPlatformTest() {
    host.AddDirectory("/work");
    host.SetWorkingDirectory("/work");
  }

  MemoryHost host;
  FaultyHost faults{host};
  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  RunTime run{faults, terminal, terminal, terminal, {}};
  OpenFiles& files = run.open_files;
  FileNames& file_names = run.file_names;
  DirectorySearch& search = run.search;
  FileDeletion& deletion = run.deletion;
  LineInput& input = run.input;
  FileOutput& output = run.output;
};

// The route lines over a run-time of their own on host, as a run has them.
struct WriterOver {
  explicit WriterOver(HostFileSystem& host) : run(host, terminal, terminal, terminal, {}) {}

  MemoryTerminal terminal{MemoryTerminal::Console::kNone};
  RunTime run;
  RunState state;
  ConfigurationNotes notes{run.names, state};
  RunSummary summary;
  RouteLineWriter writer{run, state, notes, summary};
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
