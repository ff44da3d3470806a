#include "dos/program_end.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "dos/console.h"
#include "dos/file_service.h"
#include "dos/platform.h"
#include "dos/run_context.h"
#include "dos/run_error.h"
#include "platform/terminal.h"

namespace tarnvel {
namespace {

// Thrown by EndProgram so that the normal end, too, leaves through the entry
// point and nothing after it runs.
struct NormalEnd {};

constexpr int kErrorExitStatus = 255;

Text HexGroup(unsigned value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFFu);
  return digits;
}

void WriteErrorReport(const RunError& error) {
  const Text segment = HexGroup(CallSiteSegment());
  const Text offset = HexGroup(CallSiteOffset(error.site));
  Text report = "\r\n";
  report += ErrorMessage(error.number);
  report += " in module TARNVEL  at address ";
  report += segment + ":" + offset + "\r\n";
  WritePlain(report);
}

void KeyPrompt() {
  if (!Term().StdinIsConsole() || !Term().StdoutIsConsole()) return;
  WritePlain("\r\nPress any key to return to system");
  WaitForKeyPress();
  WritePlain("\r\n");
}

// Files and lock go first, so that no byte of the report reaches a file and no
// lock is held at the key prompt. The report stays the program's own; the
// sysop's line on standard error comes last, after the key prompt and the
// restore. It is held from the start, so that a signal that ends the program
// at the key prompt still leaves it.
int EndWithReport(const RunError& error) {
  Term().HoldStderrLine(DiagnosticLine(error.number, error.activity) + "\n");
  CloseAllFiles();
  WriteErrorReport(error);
  KeyPrompt();
  RestoreConsole();
  Term().WriteHeldStderrLine();
  return kErrorExitStatus;
}

// A failure the program has no error number for: the terminal is put back
// and the sysop told what happened.
int EndUnexpectedly(std::string_view what) {
  CloseAllFiles();
  RestoreConsole();
  Term().WriteStderr("tarnvel: unexpected failure: " + std::string(what) + "\n");
  return kErrorExitStatus;
}

int RunToEnd(void (*main_sequence)()) {
  try {
    SetUpConsole();
    main_sequence();
  } catch (const NormalEnd&) {
    return 0;
  } catch (const RunError& error) {
    return EndWithReport(error);
  } catch (const std::bad_alloc&) {
    // Texts are the only thing the program allocates as it goes.
    RunError error{kOutOfStringSpace, CallSite::current(), {}};
    error.activity.step = CurrentActivity().step;
    return EndWithReport(error);
  }
  // The driver always ends through EndProgram; a sequence that returns ends
  // the same way.
  CloseAllFiles();
  RestoreConsole();
  return 0;
}

}  // namespace

void EndProgram() {
  CloseAllFiles();
  RestoreConsole();
  throw NormalEnd{};
}

int RunProgram(const Platform& platform, void (*main_sequence)()) {
  StartRun(platform);
  // Also a failure while a report is written ends here.
  try {
    return RunToEnd(main_sequence);
  } catch (const std::exception& failure) {
    return EndUnexpectedly(failure.what());
  } catch (...) {
    return EndUnexpectedly("unknown exception");
  }
}

}  // namespace tarnvel
