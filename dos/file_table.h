#pragma once

// What the line input, the output and the table of open files share: the
// table itself, the checks every open makes, and the ways a failure is told.

#include <initializer_list>
#include <string>
#include <string_view>

#include "dos/call_site.h"
#include "dos/run_context.h"
#include "dos/text.h"
#include "platform/host_fs.h"

namespace tarnvel {

struct HostLookup;
enum class HostAction;

inline constexpr char kEndOfData = 0x1A;

FileTable& Files();
bool RefusedForWriting(const HostInfo& info);
OpenFile* FindOpen(int number);
[[noreturn]] void RaiseOnFile(const OpenFile& file, int number, CallSite where,
                              HostStatus status = 0);
[[noreturn]] void RaiseHostFailure(std::string_view host_path, HostStatus status, HostAction action,
                                   CallSite where);
[[noreturn]] void RaiseLookUpFailure(const HostLookup& found, HostAction action, CallSite where);
[[noreturn]] void RaiseAlreadyOpen(CallSite where);
[[noreturn]] void RefuseWriting(const HostInfo& info, CallSite where);
OpenFile& OpenFileNumbered(int number, CallSite where);
bool IsOpenInMode(const Text& resolved, std::initializer_list<FileMode> modes);
Text CheckOpen(std::string_view name, int number, CallSite where);
OpenFile& AddOpenFile(int number, FileMode mode, Text resolved, int handle);
void RemoveOpenFile(const OpenFile& file);

// Names the operation under way for as long as it lasts.
class Doing {
 public:
  explicit Doing(FileOperation operation) : outer_(CurrentRun().file_operation) {
    CurrentRun().file_operation = operation;
  }
  ~Doing() { CurrentRun().file_operation = outer_; }
  Doing(const Doing&) = delete;
  Doing& operator=(const Doing&) = delete;

 private:
  FileOperation outer_;
};

}  // namespace tarnvel
