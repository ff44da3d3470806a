#pragma once

// The file service of a run over one host file system: the table of open
// files (with the directory search and the deletion), the line input and the
// output. Every failure raises the run error at the caller's site.

#include "dos/files/file_output.h"
#include "dos/files/file_table.h"
#include "dos/files/line_input.h"

namespace tarnvel {

struct FileService {
  FileService(HostFileSystem& host, ErrorStream& errors, ShownNames names)
      : table(host, errors, names), input(table), output(table) {}

  FileTable table;
  LineInput input;
  FileOutput output;
};

}  // namespace tarnvel
