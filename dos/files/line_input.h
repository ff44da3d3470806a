#pragma once

// Text files read line by line: a line ends at CR, CR LF, or the end of the
// data (the end of the file, or the end-of-data mark 0x1A in a file on disk);
// NUL bytes are dropped, and a line longer than kMaxLineLength characters
// ends the run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "dos/files/file_opening.h"
#include "dos/files/open_files.h"
#include "dos/run/raise_site.h"
#include "dos/run/text.h"

namespace tarnvel {

inline constexpr std::size_t kMaxLineLength = 32766;
class LineInput {
 public:
  // Files are opened by their names, read through the host and kept in
  // files.
  LineInput(FileOpening& names, HostFileSystem& host, OpenFiles& files)
      : names_(names), host_(host), files_(files) {}

  // The file opened, as the table holds it while it is open.
  const OpenFile& OpenForReading(std::string_view name, int number, RaiseSite site);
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
  [[noreturn]] void RaiseNoInputFile(int number, RaiseSite site);
  int PeekByte(InputFile& file, RaiseSite site);
  bool FetchBlock(InputFile& file, RaiseSite site);
  static int EndAtMark(InputFile& file);
  static void KeepFirstBytes(InputFile& file);
  void TakePlainRun(InputFile& file, Text& line, RaiseSite site);
  void AppendToLine(const InputFile& file, Text& line, char c, RaiseSite site);
  [[noreturn]] static void RaiseLineTooLong(const InputFile& file, RaiseSite site);
  [[noreturn]] static void RaiseOnFile(const InputFile& file, int number, RaiseSite site,
                                       HostStatus status = 0, std::string_view hint = {});

  FileOpening& names_;
  HostFileSystem& host_;
  OpenFiles& files_;
};

}  // namespace tarnvel
