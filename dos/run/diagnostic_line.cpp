#include "dos/run/diagnostic_line.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace tarnvel {
namespace {

// Errors that a wrong name causes: with them the sysop is told which
// configuration line the name came from.
bool IsNameError(int number) {
  return number == kBadFileNameOrNumber || number == kFileNotFound || number == kBadFileName ||
         number == kDeviceUnavailable || number == kPathNotFound;
}

// The hint the failing operation gave; else the step's for this error; else
// the host's own words for the errno behind it, where they say more than
// the message.
Text HintFor(int number, const Diagnosis& known, const StepRecord& step) {
  if (!known.hint.empty()) return known.hint;
  if (step.hint_for == number && !step.hint.empty()) return step.hint;
  if (known.host_errno == 0 || known.host_errno == ENOENT || known.host_errno == ENOTDIR) return {};
  return Text("the host said: ") + std::strerror(known.host_errno);
}

}  // namespace

Text DiagnosticLine(const RunError& error, const StepRecord& step, const ShownNames& names) {
  const Diagnosis& known = error.diagnosis;
  Text line = "tarnvel: ";
  if (!step.doing.empty()) {
    line += step.doing;
    line += ": ";
  }
  // An operation that names no file failed on the one the step works on.
  const bool names_none = known.name.empty() && known.resolved.empty() && known.host_path.empty();
  const std::string_view name = names_none               ? step.resolved
                                : known.resolved.empty() ? known.name
                                                         : known.resolved;
  const std::string_view host_path = names_none ? step.host_path : known.host_path;
  const bool name_error = IsNameError(error.number);
  const bool origin = step.origin_line > 0 && name_error;
  if (!name.empty() || origin) {
    // An empty name is shown as such when a configuration line gave it.
    line += name.empty() ? Text("\"\"") : names.Shown(name);
    if (!host_path.empty()) {
      line += " (";
      line += host_path;
      line += ')';
    }
    if (origin) {
      line += " from line " + std::to_string(step.origin_line) + " of ";
      line += names.Shown(step.origin_file);
    }
    if (known.line > 0) line += " line " + std::to_string(known.line);
    line += ": ";
  }
  line += ErrorMessage(error.number);
  if (const Text hint = HintFor(error.number, known, step); !hint.empty()) {
    line += "; ";
    line += hint;
  }
  if (name_error && !step.cause.empty()) {
    line += "; ";
    line += step.cause;
  }
  return line;
}

Text NoticeLine(const ShownNames& names, std::string_view doing, std::string_view name,
                std::string_view host_path) {
  Text line = "tarnvel: ";
  line += doing;
  line += ' ';
  line += names.Shown(name);
  line += " (";
  line += host_path;
  line += ')';
  return line;
}

}  // namespace tarnvel
