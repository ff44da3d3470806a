/*
 * Turns an error number and a call site into what an error report prints. RaiseError packs both
 * with the current activity into one thrown value; the other functions later give the message and
 * the two 16-bit address groups. They keep no state, so the same input gives the same answer.
 */
#include "dos/run_error.h"

#include <cstring>

namespace tarnvel {
namespace {

struct Message {
  int number;
  std::string_view text;
};

// The texts are string literals, so the view ErrorMessage returns never dangles.
constexpr Message kMessages[] = {
    {kIllegalFunctionCall, "Illegal function call"},
    {kOutOfMemory, "Out of memory"},
    {kOutOfStringSpace, "Out of string space"},
    {kDeviceTimeout, "Device timeout"},
    {kDeviceFault, "Device fault"},
    {kOutOfPaper, "Out of paper"},
    {kBadFileNameOrNumber, "Bad file name or number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O error"},
    {kDiskFull, "Disk full"},
    {kInputPastEnd, "Input past end of file"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kFeatureUnavailable, "Feature unavailable"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
    {kFeatureRemoved, "Feature removed"},
};

// FNV-1a, folded to 16 bits: stable from run to run and from build to build
// of the same source, so a report can be matched to its place in the code.
std::uint16_t Fold16(std::string_view bytes, std::uint32_t seed) {
  std::uint32_t hash = seed;
  // Without unsigned char, a byte such as 0x80 could be sign-extended and change all the upper
  // bits. The product wraps modulo 2^32.
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  // 0x12345678 folds to 0x1234 ^ 0x5678 = 0x444C.
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

// Dropping the directories keeps the offset independent of where the source tree lies:
// "src/dos/a.cpp" gives "a.cpp".
std::string_view BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

}  // namespace

void RaiseError(int number, CallSite where) { throw RunError{number, where, CurrentActivity()}; }

std::string_view ErrorMessage(int number) {
  for (const Message& m : kMessages) {
    if (m.number == number) return m.text;
  }
  return "Unprintable error";
}

std::uint16_t CallSiteSegment() { return Fold16("TARNVEL ", 2166136261u); }

std::uint16_t CallSiteOffset(const CallSite& site) {
  std::uint32_t seed = 2166136261u;
  // The line goes in before the file name, so equal lines in different files still differ; 16 bits
  // can collide, though.
  seed = (seed ^ site.line()) * 16777619u;
  return Fold16(BaseName(site.file_name()), seed);
}

}  // namespace tarnvel
