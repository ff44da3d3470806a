#pragma once

// Text files read line by line: a line ends at CR, CR LF, or the end of the
// data (the end of the file, or the end-of-data mark 0x1A in a file on disk);
// NUL bytes are dropped, and a line longer than kMaxLineLength characters
// ends the run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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
  // Where the block in hand begins in the file, and the file's size when it
  // was opened.
  std::int64_t block_offset = 0;
  std::int64_t size_at_open = 0;
  bool at_end = false;
  // Where an end-of-data mark ended the data: its offset (-1 for none) and
  // the line it stands in.
  std::int64_t mark_offset = -1;
  long mark_line = 0;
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
  // Where an end-of-data mark ended the data of the open input file number
  // before the end of the file, and how many bytes of the file follow it.
  // None when no mark ended it, or when what follows is nothing but the
  // padding a DOS program leaves after its mark (CR, LF, marks, NUL bytes,
  // blanks and tabs). Reads the rest of the file only when there is a rest,
  // and a read that fails ends the run as any read of the file does.
  struct MarkBeforeTheEnd {
    std::int64_t offset;
    long line;
    std::int64_t bytes_after;
  };
  std::optional<MarkBeforeTheEnd> DataAfterTheMark(int number, RaiseSite site);

 private:
  InputFile& Numbered(int number, RaiseSite site);
  int PeekByte(InputFile& file, RaiseSite site);
  bool FetchBlock(InputFile& file, RaiseSite site);
  static int EndAtMark(InputFile& file);
  static void KeepFirstBytes(InputFile& file);
  void TakePlainRun(InputFile& file, Text& line, RaiseSite site);
  void AppendToLine(const InputFile& file, Text& line, char c, RaiseSite site);
  [[noreturn]] void RaiseLineTooLong(const InputFile& file, RaiseSite site);
  [[noreturn]] void RaiseOnFile(const InputFile& file, int number, RaiseSite site,
                                HostStatus status = 0);

  FileTable& files_;
};

}  // namespace tarnvel
