#pragma once

// What the steps of a run are written against: the files over the host
// file system (the table of open files, the files by their names, the
// directory search with the lock of the directory the run writes in, the
// deletion, the line input and the output), the console over the console
// device and its keys, the steps the run has open, the warnings of a run
// that goes on, how names are shown on standard error, and the command
// line. Every failure raises the run error at the caller's site.
// RunProgram makes one afresh for every run, so that nothing of an earlier
// run, above all nothing remembered of an earlier host, carries over into
// it.

#include <string>
#include <vector>

#include "dos/console/console.h"
#include "dos/files/directory_lock.h"
#include "dos/files/directory_search.h"
#include "dos/files/file_deletion.h"
#include "dos/files/file_names.h"
#include "dos/files/file_output.h"
#include "dos/files/line_input.h"
#include "dos/files/open_files.h"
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
        open_files(host),
        file_names(host, names, open_files),
        directory_lock(host, errors, names, file_names),
        search(host, file_names, directory_lock),
        deletion(host, file_names, open_files),
        input(file_names, host, open_files),
        output(file_names, directory_lock, host, open_files),
        console(device, keys),
        command_line(CommandLineText(words)) {}
  RunTime(const RunTime&) = delete;
  RunTime& operator=(const RunTime&) = delete;

  // At either end of a run: every file closed, and the lock of the
  // directory the run writes in let go.
  void CloseAllFiles() {
    open_files.CloseAllFiles();
    directory_lock.Release();
  }

  const ShownNames names;
  RunActivity activity;
  RunWarnings warnings;
  OpenFiles open_files;
  FileNames file_names;
  DirectoryLock directory_lock;
  DirectorySearch search;
  FileDeletion deletion;
  LineInput input;
  FileOutput output;
  Console console;
  const Text command_line;
};

}  // namespace tarnvel
