#pragma once

// What the steps of a run are written against: the file service over the
// host file system, the console over the console device and its keys, the
// steps the run has open, the warnings of a run that goes on, how names are
// shown on standard error, and the command line.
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
#include "dos/run/shown_names.h"
#include "dos/run/text.h"

namespace tarnvel {

struct RunTime {
  RunTime(HostFileSystem& host, ConsoleDevice& device, Keyboard& keys, ErrorStream& errors,
          const std::vector<std::string>& words)
      : names{errors.LocaleIsUtf8()},
        files(host, errors, names),
        console(device, keys),
        command_line(CommandLineText(words)) {}
  RunTime(const RunTime&) = delete;
  RunTime& operator=(const RunTime&) = delete;

  const ShownNames names;
  RunActivity activity;
  RunWarnings warnings;
  FileService files;
  Console console;
  const Text command_line;
};

}  // namespace tarnvel
