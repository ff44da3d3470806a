#pragma once

// What the run is doing: kept up to date by the steps of the run and by the
// services where they learn it, so that a run error can tell the sysop, in
// the terms of a Unix tool, what failed and why. Nothing here changes what
// the run does; the entry point reads it when a run error reaches it.

#include <initializer_list>
#include <string>
#include <string_view>

#include "dos/run/text.h"

namespace tarnvel {

struct RunActivity {
  std::string_view step;  // "opening the nodelist"; a text that lives for the whole run
  Text name;              // the name the failing operation was given
  Text resolved;          // its resolved DOS path, once formed
  std::string host_path;  // the host entry behind it, once looked up
  int host_errno = 0;     // the host's answer that caused the failure, 0 for none
  long line = 0;          // the line being read, counted from 1; 0 for none
  int hint_for = 0;       // the error number that the hint explains
  Text hint;
  // What the step knows of the cause of an error that a name causes, said
  // after the hint: the step sees the configuration line behind a name, the
  // operation only the name.
  Text cause;
  // The configuration line a name came from, told with the errors a name
  // causes so that the sysop knows which line to fix; 0 for none.
  long origin_line = 0;
  Text origin_file;  // kept from step to step: it is told only with origin_line
  // Whether the locale's character set is UTF-8: names are code page 850
  // bytes and are then written as the screen shows them. Set once a run.
  bool names_in_utf8 = false;

  // A new step of the run: everything noted for the one before is forgotten.
  void NoteStep(std::string_view new_step);
  // The name an operation works on; what was noted of an earlier name goes.
  void NoteName(std::string_view new_name);
  void NoteResolved(std::string_view new_resolved) { resolved = new_resolved; }
  void NoteHostPath(std::string_view new_host_path) { host_path = new_host_path; }
  // The host's answer that made the operation fail; 0 for none.
  void NoteHostError(int new_host_errno) { host_errno = new_host_errno; }
  // A file worked on by its number: its resolved path, host path and line.
  void NoteFile(std::string_view file_resolved, std::string_view file_host_path, long file_line);
  // What to tell the sysop should the run end with error number: the pieces
  // joined.
  void NoteHint(int number, std::initializer_list<std::string_view> pieces);
  // What the step knows of why its name would be wrong.
  void NoteCause(std::initializer_list<std::string_view> pieces);
  // The name the step works on is line line of configuration file file.
  void NoteOrigin(long line, std::string_view file) {
    origin_line = line;
    // The same file every time in a run: copied once.
    if (origin_file != file) origin_file.assign(file);
  }
  // A DOS name as the line shows it: in the locale's character set, as the
  // screen shows it. Host paths go in as the host has them. Neither is made
  // printable here: WriteStderrLine does that for the whole line.
  Text Shown(std::string_view dos_name) const;
};

// The line for standard error, without its line end:
// "tarnvel: <step>: <DOS name> (<host path>) from line <n> of <file> line
// <n>: <message>; <hint>; <cause>", each part only where it is known.
Text DiagnosticLine(int number, const RunActivity& activity);

// A line for standard error that tells what a run that goes on is doing,
// with names as the diagnostic line shows them, without its line end:
// "tarnvel: <doing> <DOS name> (<host path>)".
Text NoticeLine(const RunActivity& activity, std::string_view doing, std::string_view name,
                std::string_view host_path);

}  // namespace tarnvel
