#pragma once

// The run error: the one way a failing operation leaves. RaiseError never
// returns; it carries the error number and the site that asked for the
// operation up to the entry point (RunProgram), which writes the error report
// and the diagnostic line and ends the run.

#include <cstdint>
#include <string_view>

#include "dos/run/raise_site.h"

namespace tarnvel {

// The numbers whose texts the report can show. Device timeout, Device fault,
// Out of paper, Disk not ready, Disk-media error and Feature unavailable are
// never raised on Linux: they belong to devices and media this host does not
// have, and stay so that the message table is whole.
enum ErrorNumber : int {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kFeatureUnavailable = 73,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  kFeatureRemoved = 80,
};

struct RunError {
  int number;
  RaiseSite site;
};

[[noreturn]] void RaiseError(int number, RaiseSite site);

// The message of an error number; "Unprintable error" for a number the
// program has no text for.
std::string_view ErrorMessage(int number);

// The two groups of the report's address. The first is the same for every
// site; the second is made from the site's name.
std::uint16_t ReportSegment();
std::uint16_t ReportOffset(RaiseSite site);

}  // namespace tarnvel
