#pragma once

// The file service of a run over one host file system: the table of open
// files (with the directory search and the deletion), the line input and the
// output. Every failure raises the run error at the caller's site.

#include "dos/file_output.h"
#include "dos/file_table.h"
#include "dos/line_input.h"

namespace tarnvel {

struct FileService {
  FileService(HostFileSystem& host, Terminal& terminal, ShownNames names)
      : table(host, terminal, names), input(table), output(table) {}

  FileTable table;
  LineInput input;
  FileOutput output;
};

}  // namespace tarnvel
