/*
 * Throws the run error and supplies what a report says of it: a message looked up by number, and
 * two address groups hashed from a fixed text and from the site's name. Both groups share one hash
 * and one seed, so they differ only by the bytes fed in.
 */
#include "dos/run/run_error.h"

#include <utility>

namespace tarnvel {
namespace {

struct Message {
  int number;
  std::string_view text;
};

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

// FNV-1a, folded to 16 bits: the same for a name in every run and every
// build, so a report can be matched to its place in the steps.
std::uint16_t Fold16(std::string_view bytes, std::uint32_t seed) {
  // The product wraps at 32 bits, as the hash requires.
  std::uint32_t hash = seed;
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  // The upper half is mixed into the lower: 0x12345678 gives 0x1234 ^ 0x5678 = 0x444C. Two names
  // may still share a value.
  return static_cast<std::uint16_t>((hash >> 16) ^ (hash & 0xFFFFu));
}

}  // namespace

void RaiseError(int number, RaiseSite site, Diagnosis diagnosis) {
  // The site holds only a view, so the characters of its name must outlive the throw.
  throw RunError{number, site, std::move(diagnosis)};
}

Text HintText(std::initializer_list<std::string_view> pieces) {
  Text hint;
  for (std::string_view piece : pieces) hint += piece;
  return hint;
}

std::string_view ErrorMessage(int number) {
  for (const Message& m : kMessages) {
    if (m.number == number) return m.text;
  }
  return "Unprintable error";
}

std::uint16_t ReportSegment() { return Fold16("TARNVEL ", 2166136261u); }

// Renaming a site changes its offset. An empty name leaves just the folded seed, 0x811C ^ 0x9DC5 =
// 0x1CD9.
std::uint16_t ReportOffset(RaiseSite site) { return Fold16(site.name, 2166136261u); }

}  // namespace tarnvel
