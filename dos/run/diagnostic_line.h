#pragma once

// The lines for standard error that tell, in the terms of a Unix tool, what
// a run failed at and why, and what a run that goes on is waiting for.

#include <string_view>

#include "dos/run/run_activity.h"
#include "dos/run/run_error.h"
#include "dos/run/shown_names.h"
#include "dos/run/text.h"

namespace tarnvel {

// The line of a failed run, without its line end: what the failing
// operation knew, joined to what the step it failed in knew:
// "tarnvel: <step>: <DOS name> (<host path>) from line <n> of <file> line
// <n>: <message>; <hint>; <cause>", each part only where it is known.
Text DiagnosticLine(const RunError& error, const StepRecord& step, const ShownNames& names);

// A line for standard error that tells what a run that goes on is doing,
// with names as the diagnostic line shows them, without its line end:
// "tarnvel: <doing> <DOS name> (<host path>)".
Text NoticeLine(const ShownNames& names, std::string_view doing, std::string_view name,
                std::string_view host_path);

}  // namespace tarnvel
