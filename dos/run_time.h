#pragma once

// What the steps of a run are written against: the file service over the
// host file system, the console over the console device and its keys, the
// record of what the run is doing, the warnings of a run that goes on, and
// the command line.
// RunProgram makes one afresh for every run, so that nothing of an earlier
// run, above all nothing remembered of an earlier host, carries over into
// it.

#include <string>
#include <vector>

#include "dos/console/console.h"
#include "dos/files/file_service.h"
#include "dos/run/command_line_text.h"
#include "dos/run/run_activity.h"
#include "dos/run/run_warnings.h"
#include "dos/run/text.h"

namespace tarnvel {

struct RunTime {
  RunTime(HostFileSystem& host, ConsoleDevice& device, Keyboard& keys, ErrorStream& errors,
          const std::vector<std::string>& words)
      : files(host, errors, activity), console(device, keys), command_line(CommandLineText(words)) {
    activity.names_in_utf8 = errors.LocaleIsUtf8();
  }
  RunTime(const RunTime&) = delete;
  RunTime& operator=(const RunTime&) = delete;

  RunActivity activity;
  RunWarnings warnings;
  FileService files;
  Console console;
  const Text command_line;
};

}  // namespace tarnvel
