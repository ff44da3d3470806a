#include "dos/run_program.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "dos/run/diagnostic_line.h"
#include "dos/run/run_error.h"
#include "dos/run/stderr_line.h"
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

void WriteErrorReport(Console& console, const RunError& error) {
  const Text segment = HexGroup(ReportSegment());
  const Text offset = HexGroup(ReportOffset(error.site));
  Text report = "\r\n";
  report += ErrorMessage(error.number);
  report += " in module TARNVEL  at address ";
  report += segment + ":" + offset + "\r\n";
  console.WritePlain(report);
}

void KeyPrompt(Console& console) {
  if (!console.PromptsForKey()) return;
  console.WritePlain("\r\nPress any key to return to system");
  console.WaitForKeyPress();
  console.WritePlain("\r\n");
}

// Every end of a run comes here. Files and lock go first, so that no byte of
// a report reaches a file and no lock is held at the key prompt; then the
// report of a failed run, if there is one, and its key prompt; then the
// console is put back for the shell.
void CloseRun(RunTime& run, const RunError* reported) {
  run.CloseAllFiles();
  if (reported) {
    WriteErrorReport(run.console, *reported);
    KeyPrompt(run.console);
  }
  run.console.Restore();
}

// The report stays the program's own; the sysop's line on standard error
// comes last, after the key prompt and the restore. It is held from the
// start, so that a signal that ends the program at the key prompt still
// leaves it.
int EndWithReport(RunTime& run, ErrorStream& errors, const RunError& error,
                  const StepRecord& step) {
  HoldStderrLine(errors, run.names.utf8, DiagnosticLine(error, step, run.names));
  CloseRun(run, &error);
  errors.WriteHeldStderrLine();
  return kErrorExitStatus;
}

// A failure the program has no error number for: the terminal is put back
// and the sysop told what happened.
int EndUnexpectedly(RunTime& run, ErrorStream& errors, std::string_view what) {
  CloseRun(run, nullptr);
  WriteStderrLine(errors, run.names.utf8, "tarnvel: unexpected failure: " + std::string(what));
  return kErrorExitStatus;
}

// Only a run that ends normally has warnings to give: a failed one has its
// one line, which names what went wrong.
int EndWithWarnings(RunTime& run, ErrorStream& errors) {
  CloseRun(run, nullptr);
  for (const Text& line : run.warnings.Lines()) WriteStderrLine(errors, run.names.utf8, line);
  return 0;
}

// The driver always ends through EndProgram; a sequence that returns ends
// the same way.
int RunToEnd(RunTime& run, ErrorStream& errors, const MainSequence& main_sequence) {
  try {
    main_sequence(run);
  } catch (const NormalEnd&) {
  } catch (const RunError& error) {
    return EndWithReport(run, errors, error, run.activity.FailedStep());
  } catch (const std::bad_alloc&) {
    // Only the step is known: what its operation knew may be half-made.
    StepRecord step_only;
    step_only.doing = run.activity.FailedStep().doing;
    return EndWithReport(run, errors, RunError{kOutOfStringSpace, kOutOfStringSpaceSite},
                         step_only);
  }
  return EndWithWarnings(run, errors);
}

}  // namespace

// The files are closed and the console put back at the entry point.
void EndProgram(RunTime&) { throw NormalEnd{}; }

int RunProgram(HostFileSystem& host, ConsoleDevice& console, Keyboard& keys, ErrorStream& errors,
               const std::vector<std::string>& words, const MainSequence& main_sequence) {
  RunTime run(host, console, keys, errors, words);
  // Also a failure while a report is written ends here.
  try {
    return RunToEnd(run, errors, main_sequence);
  } catch (const std::exception& failure) {
    return EndUnexpectedly(run, errors, failure.what());
  } catch (...) {
    return EndUnexpectedly(run, errors, "unknown exception");
  }
}

}  // namespace tarnvel
