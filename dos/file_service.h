#pragma once

// The file service: files open under numbers 1 to 255, read line by line or
// written byte by byte, over the host file system of the platform. Every
// failure raises the run error at the caller's site.

#include <cstdint>
#include <string_view>

#include "dos/call_site.h"
#include "dos/text.h"

namespace tarnvel {

inline constexpr std::size_t kMaxLineLength = 32766;

// The smallest file number that no open file uses.
int NextFileNumber();

void OpenForReading(std::string_view name, int number, CallSite where = CallSite::current());
// The next line of the file, without its line end, replaces line.
void ReadLine(int number, Text& line, CallSite where = CallSite::current());
// True when the file is at its end; consumes nothing.
bool AtEndOfFile(int number, CallSite where = CallSite::current());
// A number that names no open file is ignored.
void CloseFile(int number, CallSite where = CallSite::current());
// At either end of a run; the directory lock goes too.
void CloseAllFiles();

// The bare DOS name of the first ordinary file that matches pattern, or the
// empty text.
Text SearchDirectory(std::string_view pattern, CallSite where = CallSite::current());
// After a search that found nothing: the entries of its directory that look
// like what it was after but are seen under a short name or hidden, each
// with that name and why it was passed over; empty when there were none.
Text LastSearchLookAlikes();
// The same search in a directory the run goes on to write in: first the
// directory is locked against the other runs of the program that write
// there (waiting, with a line on standard error, for one that holds it),
// until the run ends.
Text SearchDirectoryForWriting(std::string_view pattern, CallSite where = CallSite::current());
void DeleteFile(std::string_view name, CallSite where = CallSite::current());
// Opens for writing in sequence at the append position; creates a missing file.
void OpenForAppending(std::string_view name, int number, CallSite where = CallSite::current());
// The offset of the next byte plus 1.
std::int32_t NextPosition(int number, CallSite where = CallSite::current());
// Opens for reading and writing bytes anywhere; creates a missing file.
void OpenForByteAccess(std::string_view name, int number, CallSite where = CallSite::current());
void SetPosition(int number, std::int32_t position, CallSite where = CallSite::current());
void WriteBytes(int number, std::string_view bytes, CallSite where = CallSite::current());

}  // namespace tarnvel
