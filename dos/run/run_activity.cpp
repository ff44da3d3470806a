#include "dos/run/run_activity.h"

#include <cerrno>
#include <cstring>

#include "dos/run/code_page_850.h"
#include "dos/run/run_error.h"

namespace tarnvel {
namespace {

// Errors that a wrong name causes: with them the sysop is told which
// configuration line the name came from.
bool IsNameError(int number) {
  return number == kBadFileNameOrNumber || number == kFileNotFound || number == kBadFileName ||
         number == kDeviceUnavailable || number == kPathNotFound;
}

// The hint the failing operation left for this error; else the host's own
// words for the errno behind it, where they say more than the message.
Text HintFor(int number, const RunActivity& done) {
  if (done.hint_for == number && !done.hint.empty()) return done.hint;
  if (done.host_errno == 0 || done.host_errno == ENOENT || done.host_errno == ENOTDIR) return {};
  return Text("the host said: ") + std::strerror(done.host_errno);
}

}  // namespace

void RunActivity::NoteStep(std::string_view new_step) {
  step = new_step;
  name.clear();
  resolved.clear();
  host_path.clear();
  host_errno = 0;
  line = 0;
  hint_for = 0;
  hint.clear();
  cause.clear();
  origin_line = 0;
}

void RunActivity::NoteName(std::string_view new_name) {
  name = new_name;
  resolved.clear();
  host_path.clear();
  host_errno = 0;
  line = 0;
}

void RunActivity::NoteFile(std::string_view file_resolved, std::string_view file_host_path,
                           long file_line) {
  name.clear();
  resolved = file_resolved;
  host_path = file_host_path;
  line = file_line;
}

void RunActivity::NoteHint(int number, std::initializer_list<std::string_view> pieces) {
  hint_for = number;
  hint.clear();
  for (std::string_view piece : pieces) hint += piece;
}

void RunActivity::NoteCause(std::initializer_list<std::string_view> pieces) {
  cause.clear();
  for (std::string_view piece : pieces) cause += piece;
}

// Control bytes stay: the line is made printable as a whole when it is
// written.
Text RunActivity::Shown(std::string_view dos_name) const {
  if (!names_in_utf8) return Text(dos_name);
  Text shown;
  for (char c : dos_name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      AppendShownCharacter(shown, byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

Text DiagnosticLine(int number, const RunActivity& done) {
  Text line = "tarnvel: ";
  if (!done.step.empty()) {
    line += done.step;
    line += ": ";
  }
  const std::string_view name = done.resolved.empty() ? done.name : done.resolved;
  const bool name_error = IsNameError(number);
  const bool origin = done.origin_line > 0 && name_error;
  if (!name.empty() || origin) {
    // An empty name is shown as such when a configuration line gave it.
    line += name.empty() ? Text("\"\"") : done.Shown(name);
    if (!done.host_path.empty()) {
      line += " (" + done.host_path + ")";
    }
    if (origin) {
      line += " from line " + std::to_string(done.origin_line) + " of ";
      line += done.Shown(done.origin_file);
    }
    if (done.line > 0) line += " line " + std::to_string(done.line);
    line += ": ";
  }
  line += ErrorMessage(number);
  if (const Text hint = HintFor(number, done); !hint.empty()) {
    line += "; ";
    line += hint;
  }
  if (name_error && !done.cause.empty()) {
    line += "; ";
    line += done.cause;
  }
  return line;
}

Text NoticeLine(const RunActivity& activity, std::string_view doing, std::string_view name,
                std::string_view host_path) {
  Text line = "tarnvel: ";
  line += doing;
  line += ' ';
  line += activity.Shown(name);
  line += " (";
  line += host_path;
  line += ')';
  return line;
}

}  // namespace tarnvel
