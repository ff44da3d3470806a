#pragma once

// The run error: the one way a failing operation leaves. RaiseError never
// returns; it carries the error number, the caller's site and what the run
// was doing up to the entry point (RunProgram), which writes the error report
// and the diagnostic line and ends the run.

#include <cstdint>
#include <string_view>

#include "dos/call_site.h"
#include "dos/run_activity.h"

namespace tarnvel {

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

// What travels from the failing operation to the entry point.
struct RunError {
  int number;
  CallSite site;
  RunActivity activity;
};

[[noreturn]] void RaiseError(int number, CallSite where);

// The message of an error number; "Unprintable error" for a number the
// program has no text for.
std::string_view ErrorMessage(int number);

// The two groups of the call-site address. The first is the same for every
// site of a run; the second tells the sites apart.
std::uint16_t CallSiteSegment();
std::uint16_t CallSiteOffset(const CallSite& site);

}  // namespace tarnvel
