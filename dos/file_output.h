#pragma once

// Files written: opened for appending (at the end, or over an end-of-data
// mark near it) or for byte access at any position. A missing file is
// created; a write that does not go through whole is taken back, so a file
// never ends in a torn line.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file_table.h"
#include "dos/raise_site.h"
#include "dos/text.h"
#include "dos/write_record.h"

namespace tarnvel {

// How far back from the end an append looks for an end-of-data mark.
inline constexpr std::int64_t kAppendMarkWindow = 128;

// A file open for output and where its next byte goes.
struct OutputFile : OpenFile {
  using OpenFile::OpenFile;

  std::int64_t offset = 0;
  // Whether the host let us read and write, and the length the file had when
  // opened.
  bool readable = true;
  bool writable = true;
  std::int64_t length_at_open = 0;
};

class FileOutput {
 public:
  explicit FileOutput(FileTable& files) : files_(files) {}

  // Opens for writing in sequence at the append position.
  void OpenForAppending(std::string_view name, int number, RaiseSite site);
  // The offset of the next byte plus 1.
  std::int32_t NextPosition(int number, RaiseSite site);
  // Opens for reading and writing bytes anywhere.
  void OpenForByteAccess(std::string_view name, int number, RaiseSite site);
  void SetPosition(int number, std::int32_t position, RaiseSite site);
  void WriteBytes(int number, std::string_view bytes, RaiseSite site);

  // What the writes to the file this run wrote last did to it.
  const WriteRecord& Written() const { return writes_; }

 private:
  // What an open with write access got from the host.
  struct HostOpen {
    std::string host_path;
    int handle = -1;
    HostInfo info;
    bool readable = true;
    bool writable = true;
  };

  // The host entry of the file last opened for output, by its resolved path.
  struct RememberedEntry {
    Text resolved;
    std::string host_path;
  };

  // The last bytes of the file last opened for appending, as they were read
  // to find its append position.
  struct AppendTail {
    Text resolved;
    std::int64_t from = 0;
    std::array<char, kAppendMarkWindow> bytes{};
    std::size_t size = 0;
  };

  OutputFile& Numbered(int number, RaiseSite site);
  void RecordWrite(const OutputFile& file, std::string_view bytes, bool at_end, RaiseSite site);
  long LineEndsBefore(const OutputFile& file, std::int64_t from, RaiseSite site);
  HostOpen OpenForOutput(const Text& resolved, std::span<const HostAccess> accesses,
                         RaiseSite site);
  HostStatus OpenWithAccess(const std::string& path, std::span<const HostAccess> accesses,
                            bool create, HostOpen* opened, RaiseSite site);
  HostLookup LookUpForWriting(const Text& resolved, RaiseSite site);
  void CheckOpenedForWriting(const HostOpen& opened, RaiseSite site);
  [[noreturn]] void RefuseSymbolicLink(const std::string& path, RaiseSite site);
  [[noreturn]] void FailOpenForWriting(const std::string& path, HostStatus status, RaiseSite site);
  void RememberEntry(const Text& resolved, const std::string& host_path);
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

  FileTable& files_;
  RememberedEntry remembered_entry_;
  AppendTail append_tail_;
  WriteRecord writes_;
};

}  // namespace tarnvel
