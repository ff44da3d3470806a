#pragma once

// Files written: opened for appending (at the end, or over an end-of-data
// mark near it) or for byte access at any position. A missing file is
// created; a write that does not go through whole is taken back, so a file
// never ends in a torn line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/files/directory_lock.h"
#include "dos/files/file_opening.h"
#include "dos/files/open_files.h"
#include "dos/files/output_opening.h"
#include "dos/files/write_record.h"
#include "dos/run/raise_site.h"
#include "dos/run/text.h"

namespace tarnvel {

class FileOutput {
 public:
  // Files are opened by their names (in a locked directory through lock),
  // written through the host and kept in files.
  FileOutput(FileOpening& names, const DirectoryLock& lock, HostFileSystem& host, OpenFiles& files)
      : names_(names), host_(host), files_(files), opening_(names, lock, host) {}

  // Opens for writing in sequence at the append position; the file opened,
  // as the table holds it while it is open.
  OutputFile& OpenForAppending(std::string_view name, int number, RaiseSite site);
  // The offset of the next byte plus 1.
  std::int32_t NextPosition(int number, RaiseSite site);
  // Opens for reading and writing bytes anywhere; the file opened.
  OutputFile& OpenForByteAccess(std::string_view name, int number, RaiseSite site);
  void SetPosition(int number, std::int32_t position, RaiseSite site);
  void WriteBytes(int number, std::string_view bytes, RaiseSite site);
  // The same for the file an open just returned, while it is open: a route
  // line's opens go on with the file in hand rather than find it again by
  // its number.
  static std::int32_t NextPosition(const OutputFile& file, RaiseSite site);
  void SetPosition(OutputFile& file, std::int32_t position, RaiseSite site);
  void WriteBytes(OutputFile& file, std::string_view bytes, RaiseSite site);

  // Nothing opens the file again after the last write, so the run looks at
  // it once more when its writes are done, as a next append would: a cut or
  // a removal in the moment before that write, or after it, is told too.
  void LookAtLastWrite();

  // What the writes to the file this run wrote last did to it.
  const WriteRecord& Written() const { return writes_; }

 private:
  // The last bytes of the file last opened for appending, as they were read
  // to find its append position.
  struct AppendTail {
    Text resolved;
    std::uint64_t resolved_generation = 0;
    std::int64_t from = 0;
    std::array<char, kAppendMarkWindow> bytes{};
    std::size_t size = 0;
  };

  OutputFile& Numbered(int number, RaiseSite site);
  void RecordWrite(const OutputFile& file, std::string_view bytes, bool at_end, RaiseSite site);
  long LineEndsBefore(const OutputFile& file, std::int64_t from, RaiseSite site);
  void NoteEndAsFound(OutputFile& file);
  std::int64_t AppendPosition(OutputFile& file, RaiseSite site);
  std::size_t ReadBytesAt(const OutputFile& file, std::int64_t from, char* into, std::size_t want,
                          RaiseSite site);
  void AppendBytes(OutputFile& file, std::int64_t end, std::string_view bytes, RaiseSite site);
  void OverwriteBytes(OutputFile& file, std::string_view bytes, RaiseSite site);
  void MoveToEndOfData(OutputFile& file, std::string_view bytes, RaiseSite site);
  void CheckWritten(OutputFile& file, std::string_view bytes, std::size_t written,
                    HostStatus status, std::int64_t length, RaiseSite site);
  void RestoreOverwritten(const OutputFile& file, std::size_t written);
  [[noreturn]] void FailWrite(OutputFile& file, std::size_t written, std::int64_t length, int error,
                              HostStatus status, RaiseSite site);

  FileOpening& names_;
  HostFileSystem& host_;
  OpenFiles& files_;
  OutputOpening opening_;
  AppendTail append_tail_;
  WriteRecord writes_;
};

}  // namespace tarnvel
