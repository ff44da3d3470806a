#pragma once

// The run error: the one way a failing operation leaves. RaiseError never
// returns; it carries the error number, the site that asked for the
// operation and what the operation knew of its failure up to the entry point
// (RunProgram), which writes the error report and the diagnostic line and
// ends the run.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "dos/run/raise_site.h"
#include "dos/run/text.h"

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

// What the failing operation knew of its failure, told to the sysop in the
// terms of a Unix tool; each part empty or 0 where it knew none.
struct Diagnosis {
  Text name = {};              // the name the operation was given
  Text resolved = {};          // its resolved DOS path, once formed
  std::string host_path = {};  // the host entry behind it, once looked up
  int host_errno = 0;          // the host's answer that caused the failure
  long line = 0;               // the line being read, counted from 1
  Text hint = {};              // what to tell the sysop of this error, names as shown
};

struct RunError {
  int number;
  RaiseSite site;
  Diagnosis diagnosis = {};
};

[[noreturn]] void RaiseError(int number, RaiseSite site, Diagnosis diagnosis = {});

// A hint made of pieces, joined in order.
Text HintText(std::initializer_list<std::string_view> pieces);

// The message of an error number; "Unprintable error" for a number the
// program has no text for.
std::string_view ErrorMessage(int number);

// The two groups of the report's address. The first is the same for every
// site; the second is made from the site's name.
std::uint16_t ReportSegment();
std::uint16_t ReportOffset(RaiseSite site);

}  // namespace tarnvel
