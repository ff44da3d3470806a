#pragma once

// How a failing operation on a file ends the run: the run error, told of
// the file by what the operation had learnt of it, of the host's answer and
// of what the sysop should know.

#include <string_view>

#include "dos/files/host_errors.h"
#include "dos/run/raise_site.h"
#include "dos/run/run_error.h"
#include "platform/host_fs.h"

namespace tarnvel {

// The file an operation works on, by what the operation has learnt of it so
// far.
struct FileSubject {
  std::string_view name = {};       // the name the operation was given
  std::string_view resolved = {};   // its resolved DOS path, once formed
  std::string_view host_path = {};  // the host entry behind it, once looked up
  long line = 0;                    // the line being read, counted from 1; 0 for none
};

// What a failure tells of subject, of the host's answer that caused it (0
// for none) and of what the sysop should know (empty for nothing).
Diagnosis Diagnosed(const FileSubject& subject, std::string_view hint = {}, HostStatus status = 0);
// Ends the run with error number, told so.
[[noreturn]] void RaiseOn(const FileSubject& subject, int number, RaiseSite site,
                          std::string_view hint = {}, HostStatus status = 0);
// Ends the run with the error number that the host's answer means at action.
[[noreturn]] void RaiseHostFailure(const FileSubject& subject, HostStatus status, HostAction action,
                                   RaiseSite site);
[[noreturn]] void RaiseAlreadyOpen(const FileSubject& subject, RaiseSite site);

// Only a regular file takes what the program writes: a FIFO would take a
// route line to whoever reads it, and a device would swallow it. The program
// keeps to the owner's write bit itself, so that a read-only route list is
// refused even for root.
bool RefusedForWriting(const HostInfo& info);
// Ends the run for a file the program refuses to write, telling the sysop
// why.
[[noreturn]] void RefuseWriting(const FileSubject& subject, const HostInfo& info, RaiseSite site);

}  // namespace tarnvel
