#pragma once

// Text files read line by line: a line ends at CR, CR LF, or the end of the
// data (the end of the file, or the end-of-data mark 0x1A in a file on disk);
// NUL bytes are dropped, and a line longer than kMaxLineLength characters
// ends the run.

#include <array>
#include <cstddef>
#include <string_view>

#include "dos/file_table.h"
#include "dos/raise_site.h"
#include "dos/text.h"

namespace tarnvel {

inline constexpr std::size_t kMaxLineLength = 32766;
inline constexpr std::size_t kFileBlockSize = 512;

// A file open for reading and how far it has been read.
struct InputFile : OpenFile {
  using OpenFile::OpenFile;

  // Devices and FIFOs are read a byte at a time, and there the byte 0x1A is
  // data rather than the end of it.
  bool byte_stream = false;
  std::array<char, kFileBlockSize> block{};
  std::size_t block_used = 0;
  std::size_t block_length = 0;
  bool at_end = false;
  // For telling the sysop where a read failed.
  long lines_read = 0;
  // The first bytes of the file as they came, whatever the lines made of
  // them: enough to know an archive by its signature.
  std::array<char, 8> first_bytes{};
  std::size_t first_bytes_size = 0;
};

class LineInput {
 public:
  explicit LineInput(FileTable& files) : files_(files) {}

  void OpenForReading(std::string_view name, int number, RaiseSite site);
  // The next line of the file, without its line end, replaces line.
  void ReadLine(int number, Text& line, RaiseSite site);
  // True when the file is at its end; consumes nothing.
  bool AtEndOfFile(int number, RaiseSite site);
  // The first bytes read from the open input file number; empty for a
  // number that names none.
  std::string_view FirstBytes(int number);

 private:
  InputFile& Numbered(int number, RaiseSite site);
  int PeekByte(InputFile& file, RaiseSite site);
  static void KeepFirstBytes(InputFile& file);
  void TakePlainRun(InputFile& file, Text& line, RaiseSite site);
  void AppendToLine(const InputFile& file, Text& line, char c, RaiseSite site);
  [[noreturn]] void RaiseLineTooLong(const InputFile& file, RaiseSite site);
  [[noreturn]] void RaiseOnFile(const InputFile& file, int number, RaiseSite site,
                                HostStatus status = 0);

  FileTable& files_;
};

}  // namespace tarnvel
