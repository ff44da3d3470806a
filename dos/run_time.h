#pragma once

// What the steps of a run are written against: the files over the host
// file system (the table of open files with the directory search and the
// deletion, the line input and the output), the console over the terminal,
// the steps the run has open, the warnings of a run that goes on, how names
// are shown on standard error, and the command line. Every failure raises
// the run error at the caller's site.
// RunProgram makes one afresh for every run, so that nothing of an earlier
// run, above all nothing remembered of an earlier host, carries over into
// it.

#include <string>
#include <vector>

#include "dos/command_line_text.h"
#include "dos/console.h"
#include "dos/file_output.h"
#include "dos/file_table.h"
#include "dos/line_input.h"
#include "dos/run_activity.h"
#include "dos/run_warnings.h"
#include "dos/shown_names.h"
#include "dos/text.h"

namespace tarnvel {

struct RunTime {
  RunTime(HostFileSystem& host, Terminal& terminal, const std::vector<std::string>& words)
      : names{terminal.LocaleIsUtf8()},
        file_table(host, terminal, names),
        input(file_table),
        output(file_table),
        console(terminal),
        command_line(CommandLineText(words)) {}
  RunTime(const RunTime&) = delete;
  RunTime& operator=(const RunTime&) = delete;

  const ShownNames names;
  RunActivity activity;
  RunWarnings warnings;
  FileTable file_table;
  LineInput input;
  FileOutput output;
  Console console;
  const Text command_line;
};

}  // namespace tarnvel
